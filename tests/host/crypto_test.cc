/*
 * Checks the base64 and MD5 helpers against fixed vectors: encoding and decoding through both the
 * string and pointer-and-length forms, a round trip of every byte value, decoding of malformed
 * text matched against Qt's own decoder, and lower-case hex MD5 digests, including input with
 * embedded zero bytes and a null pointer.
 */
#include "util/crypto.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <string>

namespace {

TEST(CryptoTest, Base64MatchesTheStandardVectors) {
  struct Case {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"", ""},           {"f", "Zg=="},          {"fo", "Zm8="},
      {"foo", "Zm9v"},    {"foob", "Zm9vYg=="},   {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"}, {"\xfb\xff", "+/8="},
      {std::string("\0\0\0", 3), "AAAA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(util::crypto::Encode64(c.bytes), c.text);
    // The pointer-and-length overload must give the same text as the string one.
    EXPECT_EQ(util::crypto::Encode64(c.bytes.data(), c.bytes.size()), c.text);
    EXPECT_EQ(util::crypto::Decode64(c.text), c.bytes);
  }
}

TEST(CryptoTest, EveryByteSurvivesARoundTrip) {
  std::string bytes;
  // Every byte value from 0 to 255 once; 256 is not a multiple of 3, so the text also ends in
  // padding.
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  const std::string text = util::crypto::Encode64(bytes);
  // 256 bytes make 344 characters of text, long enough that an encoder wrapping its lines would
  // show here.
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(util::crypto::Decode64(text), bytes);
}

TEST(CryptoTest, InvalidBase64DecodesAsQtDoes) {
  const std::string inputs[] = {"Zm9v!YmFy", "@@@", "Zm9", "Zm9v====Zg==",
                                "Zm 9v\nYg==", "-_8", "="};
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    // Qt's decoder with its default options is the reference, whatever it does with stray
    // characters, surplus padding, whitespace or the URL-safe alphabet.
    const QByteArray qt = QByteArray::fromBase64(
        QByteArray(input.data(), static_cast<int>(input.size())));
    EXPECT_EQ(util::crypto::Decode64(input),
              std::string(qt.constData(), static_cast<size_t>(qt.size())));
  }
  // Pinned, so a change of decoder shows: stray characters are skipped.
  EXPECT_EQ(util::crypto::Decode64("Zm9v!YmFy"), "foobar");
  // A null pointer with length zero decodes to an empty string.
  EXPECT_EQ(util::crypto::Decode64(nullptr, 0), "");
}

TEST(CryptoTest, Md5IsLowerCaseHex) {
  struct Case {
    std::string bytes;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"The quick brown fox jumps over the lazy dog",
       "9e107d9d372bb6826bd81d3542a419d6"},
      {"http://127.0.0.1/m1.png", "ddc6a650f02d5303585f10c374521e30"},
      {std::string("\0a\0", 3), "5682091fe9ffa9e8d39c8142689d46fe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.digest);
    // Both overloads must give the digest in lower-case hex exactly as listed.
    EXPECT_EQ(util::crypto::Md5(c.bytes.data(), c.bytes.size()), c.digest);
    EXPECT_EQ(util::crypto::Md5(c.bytes), c.digest);
  }
  // A null pointer with length zero hashes the same as empty input.
  EXPECT_EQ(util::crypto::Md5(nullptr, 0), "d41d8cd98f00b204e9800998ecf8427e");
}

}  // namespace
