// The GL backend's last pass: the UI's draw list (UiDrawSource) over the finished scene.
#include <cstdint>

#include "engine/render/GLRendererImpl.h"
#include "engine/render/UiDrawList.h"
#include "engine/render/UiDrawSource.h"

namespace engine {

using namespace gl;

// Asks the current source for a list built for this screen size and draws it in one pass. With no
// source, no list or no batches it returns before touching GL state or stats.
void GLRenderer::Impl::DrawUi(int screenWidth, int screenHeight, RenderStats& stats) {
  UiDrawSource* source = UiDrawSource::Current();
  const UiDrawList* list = source ? source->BuildUiDrawList(screenWidth, screenHeight) : nullptr;
  if (!list || list->batches.empty()) return;
  stats.uiDrawCalls = static_cast<int>(list->batches.size());
  stats.uiVertices = static_cast<int>(list->vertices.size());
  // On top of everything, in order: no depth, blended, both windings (mirrored scales stay visible).
  glViewport(0, 0, targetWidth, targetHeight);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(ui.id);
  // The list's own size wins where positive, axis by axis; otherwise the caller's size is used.
  glUniform2f(ui.screenSize, static_cast<float>(list->screenWidth > 0 ? list->screenWidth : screenWidth),
              static_cast<float>(list->screenHeight > 0 ? list->screenHeight : screenHeight));
  glBindVertexArray(uiVao);
  // The attribute pointers below refer to the buffer bound to GL_ARRAY_BUFFER, so the upload comes
  // first.
  uiVertices.Upload(GL_ARRAY_BUFFER, list->vertices.data(), list->vertices.size() * sizeof(UiVertex));
  const GLsizei stride = sizeof(UiVertex);
  // These offsets mirror UiVertex: two floats at byte 0, two at byte 8, four at byte 16. Changing
  // that struct means changing them.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(2 * sizeof(float)));
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(4 * sizeof(float)));
  glActiveTexture(GL_TEXTURE0);
  for (const UiBatch& b : list->batches) {
    int mode = 0;
    // Plain batches use mode 0 with the white texture; a font takes precedence over a texture when
    // both are set.
    GLuint texture = white;
    if (b.font) {
      mode = 2;
      texture = FontTexture(*b.font);
    } else if (b.texture) {
      mode = 1;
      texture = TextureFor(b.texture);
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(ui.mode, mode);
    glDrawArrays(GL_TRIANGLES, b.firstVertex, b.vertexCount);
  }
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
}

}  // namespace engine
