// Pictures written byte by byte: the chunks, streams and codes the hostile
// pictures of the tests and the picture vetting's bench are made of.
#ifndef TESTS_QTVIEW_PICTURE_BYTES_H_
#define TESTS_QTVIEW_PICTURE_BYTES_H_

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QtEndian>

namespace hostile {

// A zlib stream (a gzip one when `gzip`) of prefix, `repeats` times chunk,
// then suffix. The chunk is compressed once: after a full flush the
// compressor starts afresh, so every copy of the chunk compresses to the
// same bytes, and the check value is combined from the chunk's own.
inline QByteArray Deflated(const QByteArray& prefix, const QByteArray& chunk, int repeats,
                           const QByteArray& suffix, bool gzip) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, gzip ? 31 : 15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    return QByteArray();
  const auto run = [&z](const QByteArray& in, int flush) {
    QByteArray out;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    z.avail_in = static_cast<uInt>(in.size());
    char buffer[65536];
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof(buffer);
      deflate(&z, flush);
      out.append(buffer, static_cast<int>(sizeof(buffer) - z.avail_out));
    } while (z.avail_out == 0);
    return out;
  };
  QByteArray stream = run(prefix, Z_FULL_FLUSH);
  const QByteArray copy = run(chunk, Z_FULL_FLUSH);
  QByteArray tail = run(suffix, Z_FINISH);
  deflateEnd(&z);
  // The trailer zlib wrote checks only what it was given.
  tail.chop(gzip ? 8 : 4);
  for (int i = 0; i < repeats; ++i) stream.append(copy);
  stream.append(tail);

  const auto* chunk_bytes = reinterpret_cast<const Bytef*>(chunk.constData());
  const auto check = [&](uLong (*sum)(uLong, const Bytef*, uInt),
                         uLong (*combine)(uLong, uLong, z_off_t), uLong start) {
    uLong value = sum(start, reinterpret_cast<const Bytef*>(prefix.constData()),
                      static_cast<uInt>(prefix.size()));
    const uLong of_chunk = sum(start, chunk_bytes, static_cast<uInt>(chunk.size()));
    for (int i = 0; i < repeats; ++i) value = combine(value, of_chunk, chunk.size());
    const uLong of_suffix = sum(start, reinterpret_cast<const Bytef*>(suffix.constData()),
                                static_cast<uInt>(suffix.size()));
    return combine(value, of_suffix, suffix.size());
  };
  char trailer[8];
  if (gzip) {
    const uint64_t size =
        prefix.size() + static_cast<uint64_t>(chunk.size()) * repeats + suffix.size();
    qToLittleEndian(static_cast<uint32_t>(check(crc32, crc32_combine, crc32(0, nullptr, 0))),
                    trailer);
    qToLittleEndian(static_cast<uint32_t>(size), trailer + 4);
    stream.append(trailer, 8);
  } else {
    qToBigEndian(
        static_cast<uint32_t>(check(adler32, adler32_combine, adler32(0, nullptr, 0))),
        trailer);
    stream.append(trailer, 4);
  }
  return stream;
}

inline QByteArray PngChunk(const char* type, const QByteArray& data) {
  QByteArray chunk(4, '\0');
  qToBigEndian(static_cast<uint32_t>(data.size()), chunk.data());
  const QByteArray body = QByteArray(type, 4) + data;
  chunk.append(body);
  char crc[4];
  qToBigEndian(static_cast<uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(body.constData()), body.size())),
               crc);
  return chunk.append(crc, 4);
}

// An IHDR chunk's data: no compression or filter method but the one.
inline QByteArray PngHeader(const QSize& size, int depth, int colour_type, bool interlaced) {
  QByteArray header(13, '\0');
  qToBigEndian(static_cast<uint32_t>(size.width()), header.data());
  qToBigEndian(static_cast<uint32_t>(size.height()), header.data() + 4);
  header[8] = static_cast<char>(depth);
  header[9] = static_cast<char>(colour_type);
  header[12] = interlaced ? 1 : 0;
  return header;
}

// A zlib stream of `bytes` zero bytes: rows of filter 0 and black (or
// transparent) samples, and zeros past them. Cheap at any length.
inline QByteArray ZeroStream(qint64 bytes) {
  constexpr int kBlock = 1 << 16;
  return Deflated(QByteArray(), QByteArray(kBlock, '\0'), static_cast<int>(bytes / kBlock),
                  QByteArray(static_cast<int>(bytes % kBlock), '\0'), false);
}

// The start of a zlib stream of `bytes` zero bytes that never reaches its
// end.
inline QByteArray UnfinishedZeroStream(qint64 bytes) {
  z_stream z{};
  if (deflateInit(&z, 9) != Z_OK) return QByteArray();
  const QByteArray in(static_cast<int>(bytes), '\0');
  QByteArray out(static_cast<int>(deflateBound(&z, in.size())) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_SYNC_FLUSH);
  out.truncate(static_cast<int>(out.size() - z.avail_out));
  deflateEnd(&z);
  return out;
}

// A PNG of `header` (PngHeader) whose image data are `stream`, cut into
// `chunks` IDAT chunks (all but the first empty when the stream is short),
// with `before` ahead of them.
inline QByteArray PngOfImageData(const QByteArray& header, const QByteArray& stream,
                                 int chunks = 1, const QByteArray& before = QByteArray()) {
  QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + before;
  const int each = (stream.size() + chunks - 1) / chunks;
  for (int i = 0; i < chunks; ++i) png.append(PngChunk("IDAT", stream.mid(i * each, each)));
  return png + PngChunk("IEND", QByteArray());
}

// A JPEG segment: the marker, its length, its data.
inline QByteArray JpegSegment(uchar code, const QByteArray& data) {
  QByteArray segment("\xFF", 1);
  segment.append(static_cast<char>(code));
  segment.append(static_cast<char>((data.size() + 2) >> 8));
  segment.append(static_cast<char>((data.size() + 2) & 0xFF));
  return segment.append(data);
}

// LZW codes as a GIF decoder reads them: low bits first, each code as
// wide as the decoder's table needs when it reads it (the table grows by
// one entry a code after the first since a clear code, up to 4096).
inline QByteArray LzwPacked(const std::vector<int>& codes, int min_code_size) {
  const int clear = 1 << min_code_size;
  int width = min_code_size + 1;
  int next = clear + 2;
  bool first = true;
  QByteArray packed;
  uint32_t bits = 0;
  int held = 0;
  for (const int code : codes) {
    bits |= static_cast<uint32_t>(code) << held;
    held += width;
    while (held >= 8) {
      packed.append(static_cast<char>(bits & 0xFF));
      bits >>= 8;
      held -= 8;
    }
    if (code == clear) {
      width = min_code_size + 1;
      next = clear + 2;
      first = true;
    } else if (code != clear + 1) {
      if (!first && next < 4096 && ++next >= (1 << width) && width < 12) ++width;
      first = false;
    }
  }
  if (held > 0) packed.append(static_cast<char>(bits & 0xFF));
  return packed;
}

// The codes an LZW encoder writes for `indices` (each below
// 1 << min_code_size): a clear code first and each time the table is
// full, the end code last.
inline std::vector<int> LzwEncoded(const QByteArray& indices, int min_code_size) {
  const int clear = 1 << min_code_size;
  std::vector<int> codes = {clear};
  std::vector<int> table(4096 * 256, -1);
  int next = clear + 2;
  int current = -1;
  for (const char c : indices) {
    const int index = static_cast<uchar>(c);
    if (current < 0) {
      current = index;
      continue;
    }
    const int known = table[current * 256 + index];
    if (known >= 0) {
      current = known;
      continue;
    }
    codes.push_back(current);
    if (next < 4096) {
      table[current * 256 + index] = next++;
    } else {
      codes.push_back(clear);
      std::fill(table.begin(), table.end(), -1);
      next = clear + 2;
    }
    current = index;
  }
  if (current >= 0) codes.push_back(current);
  codes.push_back(clear + 1);
  return codes;
}

// Codes that give `pixels` pixels: a clear code, colour 0, then codes
// whose strings grow by one each (each new code names the entry it adds)
// as far as they fit, then colour 0 one pixel at a time; the end code when
// `end`.
inline std::vector<int> LzwCodesGiving(int min_code_size, qint64 pixels, bool end = true) {
  const int clear = 1 << min_code_size;
  std::vector<int> codes = {clear, 0};
  qint64 given = 1;
  for (int code = clear + 2, length = 2; code < 4096 && given + length <= pixels;
       ++code, ++length) {
    codes.push_back(code);
    given += length;
  }
  for (; given < pixels; ++given) codes.push_back(0);
  if (end) codes.push_back(clear + 1);
  return codes;
}

// The table filled with ever longer strings, then its longest `repeats`
// times: each repeat gives over 4 000 pixels, to the reader however small
// the frame is.
inline std::vector<int> LzwLongestStrings(int min_code_size, int repeats) {
  const int clear = 1 << min_code_size;
  std::vector<int> codes = {clear, 0};
  for (int code = clear + 2; code < 4096; ++code) codes.push_back(code);
  codes.insert(codes.end(), repeats, 4095);
  codes.push_back(clear + 1);
  return codes;
}

// A frame's image data: its LZW minimum code size, then the codes in
// sub-blocks of at most 255 bytes and a terminator.
inline QByteArray GifImageData(int min_code_size, const std::vector<int>& codes) {
  const QByteArray packed = LzwPacked(codes, min_code_size);
  QByteArray data(1, static_cast<char>(min_code_size));
  for (int at = 0; at < packed.size(); at += 255) {
    const QByteArray block = packed.mid(at, 255);
    data.append(static_cast<char>(block.size()));
    data.append(block);
  }
  return data.append('\0');
}

struct GifFrame {
  QRect rect;
  // The minimum code size and the sub-blocks; null: one pixel of colour 0.
  QByteArray image_data;
  // A local colour table of 2^n colours, 3 bytes each; null: none.
  QByteArray colours;
};

// A GIF of the frames on a logical screen of `screen` with a global table
// of `colours` (2^n entries of 3 bytes).
inline QByteArray GifOfFrames(const QSize& screen, const std::vector<GifFrame>& frames,
                              const QByteArray& colours = QByteArray("\x00\xFF\x00\x00\x00\xFF",
                                                                     6)) {
  const auto table_bits = [](const QByteArray& table) {
    int bits = 0;
    while ((3 << (bits + 1)) < table.size()) ++bits;
    return bits;
  };
  QByteArray gif("GIF89a");
  const auto le16 = [&gif](int v) {
    gif.append(static_cast<char>(v & 0xFF));
    gif.append(static_cast<char>((v >> 8) & 0xFF));
  };
  le16(screen.width());
  le16(screen.height());
  gif.append(static_cast<char>(0x80 | table_bits(colours)));
  gif.append("\x00\x00", 2);
  gif.append(colours);
  for (const GifFrame& frame : frames) {
    gif.append('\x2C');
    le16(frame.rect.x());
    le16(frame.rect.y());
    le16(frame.rect.width());
    le16(frame.rect.height());
    gif.append(frame.colours.isNull() ? '\0' : static_cast<char>(0x80 | table_bits(frame.colours)));
    gif.append(frame.colours);
    gif.append(frame.image_data.isNull() ? QByteArray("\x02\x02\x44\x01\x00", 5)
                                         : frame.image_data);
  }
  return gif.append('\x3B');
}

// A GIF of the frames on a logical screen of `screen`, each frame's data
// one pixel of colour 0 (a frame larger than that is left as it is).
inline QByteArray GifOf(const QSize& screen, const std::vector<QRect>& frames) {
  std::vector<GifFrame> of;
  for (const QRect& frame : frames) of.push_back({frame, QByteArray(), QByteArray()});
  return GifOfFrames(screen, of);
}

// A frame at `rect` whose pixels are `indices`, LZW-coded as an encoder
// writes them.
inline GifFrame EncodedGifFrame(const QRect& rect, const QByteArray& indices, int min_code_size) {
  return {rect, GifImageData(min_code_size, LzwEncoded(indices, min_code_size)), QByteArray()};
}

}  // namespace hostile

#endif  // TESTS_QTVIEW_PICTURE_BYTES_H_
