/* The least a program can do to show a day box: find the data file beside
   itself, read the header, the day-text index entry and one text, and write
   a box of about 600 bytes in one go. The benchmark measures the viewer
   against it. */
#include <fcntl.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>

static int32_t le32(const unsigned char* p) {
  return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

int main(void) {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 16);
  if (n <= 0) return 1;
  path[n] = 0;
  char* slash = strrchr(path, '/');
  strcpy(slash + 1, "MERIDAX.DAT");
  int fd = open(path, O_RDONLY);
  if (fd < 0) return 1;
  unsigned char hdr[296];
  if (read(fd, hdr, sizeof hdr) != sizeof hdr) return 1;
  int32_t sect = le32(hdr + 132 + 8 * 3);
  unsigned char ndx[6];
  if (pread(fd, ndx, 6, sect + 6 * 358) != 6) return 1;
  int32_t off = le32(ndx);
  int len = ndx[4] | ndx[5] << 8;
  char text[32768];
  if (len <= 0 || pread(fd, text, (size_t)len, sect + off) != len) return 1;
  char out[4096];
  size_t o = 0;
  const char* edge = "\xe2\x94\x80";
  memcpy(out + o, "\n\n\xe2\x94\x8c", 5), o += 5;
  for (int i = 0; i < 47; ++i) memcpy(out + o, edge, 3), o += 3;
  memcpy(out + o, "\xe2\x94\x90\n", 4), o += 4;
  for (int row = 0; row < 6 && o < sizeof out - 256; ++row) {
    memcpy(out + o, "\xe2\x94\x82 ", 4), o += 4;
    int k = 0;
    for (; k < 45 && row * 45 + k < len - 1; ++k) out[o++] = text[row * 45 + k];
    for (; k < 45; ++k) out[o++] = ' ';
    memcpy(out + o, " \xe2\x94\x82\n", 5), o += 5;
  }
  memcpy(out + o, "\xe2\x94\x94", 3), o += 3;
  for (int i = 0; i < 47; ++i) memcpy(out + o, edge, 3), o += 3;
  memcpy(out + o, "\xe2\x94\x98\n\n", 5), o += 5;
  return write(1, out, o) == (ssize_t)o ? 0 : 1;
}
