#pragma once
// The renderer's GLSL programs. Bodies are written in the GLSL ES 3.00 subset so one source serves
// desktops (GLSL 3.30 core) and phones (GLSL ES 3.00); Compose() puts the platform's version line and
// the default precisions in front. Attribute locations are fixed (see the `layout(location = N)`
// lines) and match the vertex layouts the GL backend sets up.
#include <string>
#include <vector>

namespace engine {

struct ShaderSource {
  const char* name;
  const char* vertex;
  const char* fragment;
};

class Shaders {
 public:
  static const std::vector<ShaderSource>& All();
  static const ShaderSource* Find(const std::string& name);
  // The full text of one stage for desktop GL (gles false) or GLES.
  static std::string Compose(const char* body, bool gles);
};

}  // namespace engine
