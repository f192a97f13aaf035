#pragma once
// How a sprite renderer draws beyond its sprite and colour: a named shader and its float
// properties. Shared between renderers; a renderer reads it every frame it draws.
//
// Shaders the renderer knows:
//   "Arc" — only the pie of the quad given by "_Arc2" (degrees, 0..360) is drawn, clockwise from
//           the top: 0 draws nothing, 360 the whole quad.
#include <map>
#include <string>

namespace platform {

class Material {
public:
    static constexpr const char* kArcShader = "Arc";

    explicit Material(std::string shaderName = {}) : shader(std::move(shaderName)) {}

    std::string shader;

    bool HasProperty(const std::string& name) const { return floats_.count(name) > 0; }
    // 0 for a property never set.
    float GetFloat(const std::string& name) const {
        auto it = floats_.find(name);
        return it == floats_.end() ? 0.0f : it->second;
    }
    void SetFloat(const std::string& name, float value) { floats_[name] = value; }

private:
    std::map<std::string, float> floats_;
};

}  // namespace platform
