#pragma once
// What the play loop asks of the run being played. The session service installs one; while none is
// installed (the play screen runs on its own) the session steps of the loop are skipped.
class PlaySession {
public:
    virtual ~PlaySession() = default;
    // The start tile was released: play time back to 0, "song_start" reported.
    virtual void OnSongStart() = 0;
    // Raw frame time while playing.
    virtual void AddPlayTime(float seconds) = 0;
    virtual bool CanUseFreeRevive() = 0;

    static inline PlaySession* current = nullptr;
};
