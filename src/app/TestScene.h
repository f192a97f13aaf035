#pragma once
// A small scene that exercises the drawing and input paths: four lanes, black tiles falling past a
// hit line (a tap greys a tile), a frame-rate label and a line of accented and CJK text.
namespace platform {
class Node;
}

// Builds the scene under the current engine's root and returns its top node.
platform::Node* BuildTestScene();
