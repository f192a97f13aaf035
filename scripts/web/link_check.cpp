// Linked by emcc-check.sh against every portable object: a function that portable code declares but
// only a desktop back end defines fails this link. Running it is not needed.
#include <cstdio>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/crypto/Crypto.h"

int main() {
    platform::Engine engine;
    platform::Node::Create("probe");
    engine.Frame();
    std::printf("%s\n", platform::Crypto::Base64Encode("web").c_str());
    return platform::Crypto::Md5("web").ok() ? 1 : 0;  // no back end installed: must fail
}
