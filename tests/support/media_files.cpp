// Picture and sound files for tests.
#include "support/media_files.h"

#include <gtest/gtest.h>

#include <FXPNGImage.h>

#include <cstdio>

namespace harness {

void write_png(FXApp* app, const std::string& path, int width, int height, FXColor color) {
  FXPNGImage image(app, nullptr, IMAGE_KEEP | IMAGE_OWNED, width, height);
  FXColor* data = image.getData();
  for (int i = 0; i < width * height; i++) data[i] = color;
  FXFileStream stream;
  ASSERT_TRUE(stream.open(path.c_str(), FXStreamSave)) << path;
  ASSERT_TRUE(image.savePixels(stream)) << path;
  stream.close();
}

void write_bytes(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

}  // namespace harness
