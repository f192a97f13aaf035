# Libraries of the desktop back ends, linked into tiles_desktop. One block per back end.
