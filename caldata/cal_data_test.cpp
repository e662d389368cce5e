#include <gtest/gtest.h>

#include <string>

#include "caldata/caldata.h"
#include "caldata/test_util.h"

using namespace std::string_literals;

TEST(CalDataTest, EmptyContainerWritesBareHeader) {
  SCRATCH_DIR tmp;
  const std::string path = tmp.Path("empty.dat");
  {
    CAL_DATA cd(path.c_str(), CAL_CREATE);
    ASSERT_EQ(cd.NoFile, CAL_OK);
    ASSERT_EQ(cd.BldHdr(""), CAL_OK);
  }
  const std::string bytes = ReadFileBytes(path);
  ASSERT_EQ(bytes.size(), 296u);
  EXPECT_EQ(bytes[0], '\0');
  EXPECT_EQ(bytes.substr(128, 4), "\0\0\0\0"s);               // Version
  EXPECT_EQ(bytes.substr(132, 160), std::string(160, '\0'));  // section table
  EXPECT_EQ(bytes.substr(292, 4), "\x28\x01\0\0"s);           // 296
}

TEST(CalDataTest, PlacesSectionsEndToEnd) {
  SCRATCH_DIR tmp;
  CAL_DATA cd(tmp.Path("p.dat").c_str(), CAL_CREATE);
  ASSERT_EQ(cd.InitSection(2, 10), CAL_OK);
  ASSERT_EQ(cd.InitSection(0, 4), CAL_OK);
  EXPECT_EQ(cd.hdr.SectionNdx[2].offset, 296);
  EXPECT_EQ(cd.hdr.SectionNdx[0].offset, 306);
  EXPECT_EQ(cd.hdr.EndOfFileOffset, 310);

  // Only the section at the end of the file may change its length.
  EXPECT_EQ(cd.InitSection(2, 20), CAL_ERR);
  EXPECT_EQ(cd.hdr.SectionNdx[2].len, 10);
  EXPECT_EQ(cd.hdr.EndOfFileOffset, 310);
  EXPECT_EQ(cd.InitSection(0, 9), CAL_OK);
  EXPECT_EQ(cd.hdr.SectionNdx[0].offset, 306);
  EXPECT_EQ(cd.hdr.EndOfFileOffset, 315);
  EXPECT_EQ(cd.InitSection(0, 2), CAL_OK);
  EXPECT_EQ(cd.hdr.EndOfFileOffset, 308);

  EXPECT_EQ(cd.InitSection(20, 1), CAL_ERR);
  EXPECT_EQ(cd.InitSection(-1, 1), CAL_ERR);
  EXPECT_EQ(cd.InitSection(5, -1), CAL_ERR);
  EXPECT_EQ(cd.hdr.EndOfFileOffset, 308);
}

TEST(CalDataTest, WritesAndReadsAreBoundedBySection) {
  SCRATCH_DIR tmp;
  const std::string path = tmp.Path("b.dat");
  {
    CAL_DATA cd(path.c_str(), CAL_CREATE);
    ASSERT_EQ(cd.InitSection(1, 4), CAL_OK);
    struct CASE {
      std::int16_t section;
      std::int32_t offset;
      std::int16_t len;
      std::int16_t result;
    };
    for (const CASE& c : {CASE{1, 0, 4, CAL_OK}, CASE{1, 2, 2, CAL_OK}, CASE{1, 2, 3, CAL_ERR},
                          CASE{1, 4, 0, CAL_OK}, CASE{1, 5, 0, CAL_ERR}, CASE{1, -1, 1, CAL_ERR},
                          CASE{1, 0, -1, CAL_ERR}, CASE{0, 0, 1, CAL_ERR}, CASE{0, 0, 0, CAL_OK},
                          CASE{20, 0, 0, CAL_ERR}, CASE{1, INT32_MAX, 1, CAL_ERR}})
      EXPECT_EQ(cd.PutData(c.section, c.offset, "WXYZ", c.len), c.result)
          << c.section << " " << c.offset << " " << c.len;
    ASSERT_EQ(cd.PutData(1, 0, "abcd", 4), CAL_OK);
    ASSERT_EQ(cd.BldHdr("n"), CAL_OK);
    // A closed container refuses everything.
    EXPECT_EQ(cd.InitSection(2, 1), CAL_ERR);
    EXPECT_EQ(cd.PutData(1, 0, "x", 1), CAL_ERR);
    EXPECT_EQ(cd.BldHdr("n"), CAL_ERR);
  }
  EXPECT_EQ(ReadFileBytes(path).substr(296), "abcd");

  CAL_DATA rd(path.c_str(), CAL_READ);
  ASSERT_EQ(rd.NoFile, CAL_OK);
  EXPECT_STREQ(rd.hdr.CopyrightNotice, "n");
  char buf[8] = "-------";
  EXPECT_EQ(rd.GetData(1, 0, buf, 4), CAL_OK);
  EXPECT_EQ(std::string(buf, 4), "abcd");
  EXPECT_EQ(rd.GetData(1, 1, buf, 3), CAL_OK);
  EXPECT_EQ(rd.GetData(1, 1, buf, 4), CAL_ERR);
  EXPECT_EQ(rd.GetData(1, -1, buf, 1), CAL_ERR);
  EXPECT_EQ(rd.GetData(0, 0, buf, 0), CAL_ERR);  // absent section
  EXPECT_EQ(rd.GetData(20, 0, buf, 0), CAL_ERR);
  EXPECT_EQ(rd.PutData(1, 0, "x", 1), CAL_ERR);  // read mode does not write
}

TEST(CalDataTest, AbsentSectionFailsEvenWithLength) {
  SCRATCH_DIR tmp;
  const std::string path = tmp.Path("a.dat");
  std::string bytes(300, '\0');
  bytes[136 + 8 * 3] = 4;       // section 3: offset 0, len 4
  bytes[132 + 8 * 2] = '\x28';  // section 2: offset 296, len 4
  bytes[133 + 8 * 2] = '\x01';
  bytes[136 + 8 * 2] = 4;
  bytes.replace(296, 4, "DATA");
  WriteFileBytes(path, bytes);
  CAL_DATA rd(path.c_str(), CAL_READ);
  ASSERT_EQ(rd.NoFile, CAL_OK);
  char buf[4] = {'q', 'q', 'q', 'q'};
  EXPECT_EQ(rd.GetData(3, 0, buf, 1), CAL_ERR);
  EXPECT_EQ(rd.GetData(2, 1, buf, 0), CAL_OK);
  EXPECT_EQ(buf[0], 'q');  // a read of 0 bytes leaves the buffer alone
  EXPECT_EQ(rd.GetData(2, 0, buf, 4), CAL_OK);
  EXPECT_EQ(std::string(buf, 4), "DATA");
}

TEST(CalDataTest, NoticeLimit) {
  SCRATCH_DIR tmp;
  const std::string path = tmp.Path("n.dat");
  CAL_DATA cd(path.c_str(), CAL_CREATE);
  EXPECT_EQ(cd.BldHdr(std::string(128, 'x').c_str()), CAL_ERR);
  // The stream stays open: a shorter notice still goes in.
  EXPECT_EQ(cd.BldHdr(std::string(127, 'x').c_str()), CAL_OK);
  const std::string bytes = ReadFileBytes(path);
  EXPECT_EQ(bytes.substr(0, 128), std::string(127, 'x') + '\0');
}

TEST(CalDataTest, ReadModeFailsQuietlyOnMissingOrShortFile) {
  SCRATCH_DIR tmp;
  WriteFileBytes(tmp.Path("short.dat"), std::string(295, '\0'));
  for (const std::string name : {"missing.dat", "short.dat"}) {
    testing::internal::CaptureStdout();
    CAL_DATA rd(tmp.Path(name).c_str(), CAL_READ);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(rd.NoFile, CAL_ERR) << name;
    EXPECT_EQ(rd.f, nullptr);
    char b[1];
    EXPECT_EQ(rd.GetData(0, 0, b, 0), CAL_ERR);
  }
}

TEST(CalDataTest, CreateFailurePrintsErrno) {
  SCRATCH_DIR tmp;
  testing::internal::CaptureStdout();
  CAL_DATA cd(tmp.Path("no/such/dir.dat").c_str(), CAL_CREATE);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\n\nError opening calendar data file: 2\n\n");  // ENOENT
  EXPECT_EQ(cd.NoFile, CAL_ERR);
  EXPECT_EQ(cd.InitSection(0, 1), CAL_ERR);
  EXPECT_EQ(cd.BldHdr(""), CAL_ERR);
}

TEST(CalDataTest, ReadPastTruncatedEndFails) {
  SCRATCH_DIR tmp;
  const std::string path = tmp.Path("t.dat");
  {
    CAL_DATA cd(path.c_str(), CAL_CREATE);
    ASSERT_EQ(cd.InitSection(0, 8), CAL_OK);
    ASSERT_EQ(cd.PutData(0, 0, "12345678", 8), CAL_OK);
    ASSERT_EQ(cd.BldHdr(""), CAL_OK);
  }
  WriteFileBytes(path, ReadFileBytes(path).substr(0, 300));
  CAL_DATA rd(path.c_str(), CAL_READ);
  char buf[8];
  EXPECT_EQ(rd.GetData(0, 0, buf, 4), CAL_OK);
  EXPECT_EQ(rd.GetData(0, 0, buf, 5), CAL_ERR);
}

TEST(CalDataTest, KeepsLongPaths) {
  SCRATCH_DIR tmp;
  const std::string name = std::string(200, 'd') + ".dat";
  CAL_DATA cd(tmp.Path(name).c_str(), CAL_CREATE);
  EXPECT_EQ(cd.NoFile, CAL_OK);
  EXPECT_EQ(cd.fname, tmp.Path(name));
}
