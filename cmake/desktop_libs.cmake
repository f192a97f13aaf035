# Libraries of the desktop back ends, linked into tiles_desktop. One block per back end.

# Web requests (platform/net/desktop/CurlTransport): libcurl's multi interface.
pkg_check_modules(TILES_CURL REQUIRED IMPORTED_TARGET libcurl>=7.85)
target_link_libraries(tiles_desktop PUBLIC PkgConfig::TILES_CURL)

# Local content server (platform/net/desktop/ContentServer): cpp-httplib. Its defines change the
# library's class layouts, so they stay with the one file that includes it.
pkg_check_modules(TILES_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
target_link_libraries(tiles_desktop PRIVATE PkgConfig::TILES_HTTPLIB)

# Crypto (platform/crypto/desktop): OpenSSL's libcrypto.
find_package(OpenSSL 3.0 REQUIRED COMPONENTS Crypto)
target_link_libraries(tiles_desktop PUBLIC OpenSSL::Crypto)
