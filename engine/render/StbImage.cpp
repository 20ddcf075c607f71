// The one home of stb_image_write's code (screenshots). Images are read by PngDecoder.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
