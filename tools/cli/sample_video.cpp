// sample_video.cpp - a short playable clip the demo uploads: moving colour bars, H.264
// (uncompressed macroblocks) in an MP4 file, written without an encoder.
#include "sample_video.h"

#include <array>
#include <fstream>
#include <vector>

#include "failure.h"

namespace cli {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds a whole MP4 file in memory and writes it in one go. WriteSampleVideo makes the two
// parameter sets and then the pictures with BitWriter and NalUnit, and the box helpers wrap the
// result in the nested MP4 structure. Pictures are stored one after another, each behind its
// length, and their collected sizes feed the sample table. The index comes before the media, so
// its size has to be known before the data offset inside it can be filled in.
constexpr int kWidthInBlocks = 10;  // 16-pixel macroblocks: 160 x 96 pixels
constexpr int kHeightInBlocks = 6;
constexpr int kWidth = kWidthInBlocks * 16;
constexpr int kHeight = kHeightInBlocks * 16;
constexpr int kFramesPerSecond = 12;
constexpr int kFrames = 36;  // three seconds
constexpr uint32_t kIntraPcmBlock = 25;

// Packs bits into bytes, most significant bit first. Take hands over full bytes only, so a caller
// ends with TrailingBits or AlignWithZeros, or the last bits are lost.
class BitWriter {
 public:
  void Bits(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) Bit((value >> i) & 1);
  }
  void Bit(uint32_t bit) {
    current = static_cast<uint8_t>((current << 1) | bit);
    if (++used == 8) Flush();
  }
  // Exp-Golomb code: value + 1 in binary, led by one zero fewer than it has digits. 0 becomes 1, 7
  // becomes 0001000 and 25 becomes 000011010.
  void UnsignedGolomb(uint32_t value) {
    int length = 0;
    while ((value + 1) >> (length + 1)) ++length;
    Bits(0, length);
    Bits(value + 1, length + 1);
  }
  // Interleaves the signs before coding: 1, -1, 2, -2 map to 1, 2, 3, 4, and 0 stays 0.
  void SignedGolomb(int32_t value) {
    UnsignedGolomb(value > 0 ? static_cast<uint32_t>(2 * value - 1)
                             : static_cast<uint32_t>(-2 * value));
  }
  void AlignWithZeros() {
    while (used != 0) Bit(0);
  }
  // The one bit marks where the payload ends. On a byte boundary this adds a full 0x80, so a
  // payload closed this way does not end in a zero byte.
  void TrailingBits() {
    Bit(1);
    AlignWithZeros();
  }
  void Byte(uint8_t value) { Bits(value, 8); }
  Bytes Take() { return std::move(bytes); }

 private:
  void Flush() {
    bytes.push_back(current);
    current = 0;
    used = 0;
  }
  Bytes bytes;
  uint8_t current = 0;
  int used = 0;
};

// A NAL unit: header byte and the payload with emulation prevention bytes inserted.
Bytes NalUnit(int referenceIdc, int type, const Bytes& payload) {
  // Reference value 3 with type 7 gives 0x67. The header is not zero here, so the zero count can
  // start with the payload.
  Bytes nal{static_cast<uint8_t>((referenceIdc << 5) | type)};
  int zeros = 0;
  for (uint8_t byte : payload) {
    // Two zeros followed by 0 to 3 could be read as a start code or an escape, so 00 00 01 is
    // stored as 00 00 03 01. The inserted byte breaks the run, hence the count restarts.
    if (zeros >= 2 && byte <= 3) {
      nal.push_back(3);
      zeros = 0;
    }
    nal.push_back(byte);
    zeros = byte == 0 ? zeros + 1 : 0;
  }
  return nal;
}

// Decoders read these fields by position, so one bit too many or too few garbles all that follow.
// The choices here also fix the slice header in Picture: the width of the frame number, and no
// picture order field.
Bytes SequenceParameterSet() {
  BitWriter bits;
  bits.Byte(66);           // baseline profile
  bits.Byte(0xC0);         // constrained baseline
  bits.Byte(30);           // level 3.0
  bits.UnsignedGolomb(0);  // sps id
  bits.UnsignedGolomb(0);  // log2 of the largest frame number, minus 4
  bits.UnsignedGolomb(2);  // picture order follows decoding order
  bits.UnsignedGolomb(1);  // reference frames
  bits.Bit(0);             // no gaps in frame numbers
  // Both sizes are stored minus one, in macroblocks: 9 and 5 stand for 160 x 96 pixels.
  bits.UnsignedGolomb(kWidthInBlocks - 1);
  bits.UnsignedGolomb(kHeightInBlocks - 1);
  bits.Bit(1);  // frames only
  bits.Bit(1);  // direct 8x8 inference
  bits.Bit(0);  // no cropping
  bits.Bit(0);  // no VUI
  bits.TrailingBits();
  return NalUnit(3, 7, bits.Take());
}

// The flags left at zero keep optional fields out of the slice header; setting one here means
// writing the matching field in Picture too.
Bytes PictureParameterSet() {
  BitWriter bits;
  bits.UnsignedGolomb(0);  // pps id
  bits.UnsignedGolomb(0);  // sps id
  bits.Bit(0);             // CAVLC
  bits.Bit(0);
  bits.UnsignedGolomb(0);  // one slice group
  bits.UnsignedGolomb(0);
  bits.UnsignedGolomb(0);
  bits.Bit(0);
  bits.Bits(0, 2);
  bits.SignedGolomb(0);  // initial QP 26
  bits.SignedGolomb(0);
  bits.SignedGolomb(0);
  bits.Bit(0);  // no deblocking control in slices
  bits.Bit(0);
  bits.Bit(0);
  bits.TrailingBits();
  return NalUnit(3, 8, bits.Take());
}

struct Colour {
  uint8_t y, u, v;
};
constexpr std::array<Colour, 8> kBars = {{{235, 128, 128},
                                          {210, 16, 146},
                                          {170, 166, 16},
                                          {145, 54, 34},
                                          {106, 202, 222},
                                          {81, 90, 240},
                                          {41, 240, 110},
                                          {30, 128, 128}}};

// Bars are 20 pixels wide, so eight fill the 160-pixel width. They move 4 pixels to the left per
// frame: at frame 5, x = 0 already shows bar 1.
const Colour& BarAt(int x, int frame) { return kBars[((x + frame * 4) / 20) % kBars.size()]; }

// One picture as a single IDR slice of uncompressed (I_PCM) macroblocks.
Bytes Picture(int frame) {
  BitWriter bits;
  bits.UnsignedGolomb(0);                                 // first macroblock
  bits.UnsignedGolomb(7);                                 // I slice, all slices
  bits.UnsignedGolomb(0);                                 // pps id
  // Four bits, because the sequence parameter set wrote 0 for the length minus 4. The two must
  // change together.
  bits.Bits(0, 4);                                        // frame number
  bits.UnsignedGolomb(static_cast<uint32_t>(frame % 2));  // IDR id differs from the previous
  bits.Bit(0);                                            // no_output_of_prior_pics
  bits.Bit(0);                                            // no long-term reference
  bits.SignedGolomb(0);                                   // QP delta
  // Macroblocks go row by row: block 23 is column 3 of row 2, so left is 48 and top is 32.
  for (int block = 0; block < kWidthInBlocks * kHeightInBlocks; ++block) {
    const int left = (block % kWidthInBlocks) * 16;
    const int top = (block / kWidthInBlocks) * 16;
    bits.UnsignedGolomb(kIntraPcmBlock);
    // Raw samples start on a byte boundary; the decoder skips these zero bits after the block
    // type.
    bits.AlignWithZeros();
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const int shade = (top + y) / 4;  // a gentle vertical gradient
        // The shade reaches 95 / 4 = 23, which takes off at most 11. The darkest bar falls from 30
        // to 19, so the byte cannot wrap below zero.
        bits.Byte(static_cast<uint8_t>(BarAt(left + x, frame).y - shade / 2));
      }
    }
    // Chroma has half the resolution both ways: 8 x 8 samples of u, then of v. Bars are vertical,
    // so the row does not matter, and 2 * x picks the matching luma column.
    for (int plane = 0; plane < 2; ++plane) {
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
          const Colour& colour = BarAt(left + 2 * x, frame);
          bits.Byte(plane == 0 ? colour.u : colour.v);
        }
      }
    }
  }
  bits.TrailingBits();
  return NalUnit(3, 5, bits.Take());
}

// MP4 numbers are big-endian: 3000 is written as 00 00 0B B8.
void Put32(Bytes& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}
void Put16(Bytes& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}
void PutText(Bytes& out, const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) out.push_back(static_cast<uint8_t>(text[i]));
}
void PutBytes(Bytes& out, const Bytes& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }
void PutZeros(Bytes& out, size_t count) { out.insert(out.end(), count, 0); }
// The identity matrix, so the picture is neither turned nor scaled. The last value is 1.0 with 30
// fraction bits, the other ones have 16.
void PutMatrix(Bytes& out) {
  for (uint32_t value : {0x00010000u, 0u, 0u, 0u, 0x00010000u, 0u, 0u, 0u, 0x40000000u})
    Put32(out, value);
}

// The size counts its own 8-byte header: a 4-byte payload gives 12. The type must have four
// characters.
Bytes Box(const char* type, const Bytes& payload) {
  Bytes box;
  Put32(box, static_cast<uint32_t>(payload.size() + 8));
  PutText(box, type, 4);
  PutBytes(box, payload);
  return box;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes joined;
  for (const Bytes& part : parts) PutBytes(joined, part);
  return joined;
}

Bytes SampleDescription(const Bytes& sps, const Bytes& pps) {
  // Bytes 1 to 3 of the parameter set repeat its profile, constraints and level; byte 0 is the NAL
  // header. The low two bits of 0xFF announce 4-byte picture lengths, which WriteSampleVideo has
  // to match.
  Bytes config{1, sps[1], sps[2], sps[3], 0xFF, 0xE1};
  Put16(config, static_cast<uint32_t>(sps.size()));
  PutBytes(config, sps);
  config.push_back(1);
  Put16(config, static_cast<uint32_t>(pps.size()));
  PutBytes(config, pps);
  Bytes avc1;
  PutZeros(avc1, 6);
  Put16(avc1, 1);  // data reference
  PutZeros(avc1, 16);
  Put16(avc1, kWidth);
  Put16(avc1, kHeight);
  Put32(avc1, 0x00480000);
  Put32(avc1, 0x00480000);
  Put32(avc1, 0);
  Put16(avc1, 1);  // one frame per sample
  PutZeros(avc1, 32);
  Put16(avc1, 0x0018);
  Put16(avc1, 0xFFFF);
  PutBytes(avc1, Box("avcC", config));
  Bytes stsd;
  Put32(stsd, 0);
  Put32(stsd, 1);
  PutBytes(stsd, Box("avc1", avc1));
  return Box("stsd", stsd);
}

Bytes SampleTable(const Bytes& sps, const Bytes& pps, const std::vector<uint32_t>& sizes,
                  uint32_t dataOffset) {
  Bytes stts, stsc, stsz, stco;
  for (uint32_t value : {0u, 1u, static_cast<uint32_t>(sizes.size()), 1u}) Put32(stts, value);
  // All samples share one chunk, so the single offset in stco is enough to find them.
  for (uint32_t value : {0u, 1u, 1u, static_cast<uint32_t>(sizes.size()), 1u}) Put32(stsc, value);
  for (uint32_t value : {0u, 0u, static_cast<uint32_t>(sizes.size())}) Put32(stsz, value);
  for (uint32_t size : sizes) Put32(stsz, size);
  for (uint32_t value : {0u, 1u, dataOffset}) Put32(stco, value);
  // Leaving out a sync sample table declares every sample a valid starting point, which holds
  // because each picture is an IDR.
  return Box("stbl", Join({SampleDescription(sps, pps), Box("stts", stts), Box("stsc", stsc),
                           Box("stsz", stsz), Box("stco", stco)}));
}

Bytes Movie(const Bytes& sps, const Bytes& pps, const std::vector<uint32_t>& sizes,
            uint32_t dataOffset) {
  // The movie clock counts milliseconds (36 frames at 12 per second give 3000), while the track's
  // own clock ticks once per frame, so each sample lasts 1 tick.
  const uint32_t milliseconds = kFrames * 1000 / kFramesPerSecond;
  Bytes mvhd, tkhd, mdhd, hdlr, vmhd, dref;
  for (uint32_t value : {0u, 0u, 0u, 1000u, milliseconds, 0x00010000u}) Put32(mvhd, value);
  Put16(mvhd, 0x0100);
  PutZeros(mvhd, 10);
  PutMatrix(mvhd);
  PutZeros(mvhd, 24);
  Put32(mvhd, 2);
  for (uint32_t value : {3u, 0u, 0u, 1u, 0u, milliseconds, 0u, 0u}) Put32(tkhd, value);
  PutZeros(tkhd, 8);  // layer, group, volume, reserved
  PutMatrix(tkhd);
  Put32(tkhd, kWidth << 16);
  Put32(tkhd, kHeight << 16);
  for (uint32_t value :
       {0u, 0u, 0u, static_cast<uint32_t>(kFramesPerSecond), static_cast<uint32_t>(kFrames)})
    Put32(mdhd, value);
  Put16(mdhd, 0x55C4);  // "und"
  Put16(mdhd, 0);
  Put32(hdlr, 0);
  Put32(hdlr, 0);
  PutText(hdlr, "vide", 4);
  PutZeros(hdlr, 12);
  // Twelve letters and the terminating zero.
  PutText(hdlr, "VideoHandler", 13);
  Put32(vmhd, 1);
  PutZeros(vmhd, 8);
  Put32(dref, 0);
  Put32(dref, 1);
  Bytes url;
  Put32(url, 1);  // the data is in this file
  PutBytes(dref, Box("url ", url));
  const Bytes minf = Box("minf", Join({Box("vmhd", vmhd), Box("dinf", Box("dref", dref)),
                                       SampleTable(sps, pps, sizes, dataOffset)}));
  const Bytes mdia = Box("mdia", Join({Box("mdhd", mdhd), Box("hdlr", hdlr), minf}));
  return Box("moov", Join({Box("mvhd", mvhd), Box("trak", Join({Box("tkhd", tkhd), mdia}))}));
}

}  // namespace

uint64_t WriteSampleVideo(const std::string& path) {
  const Bytes sps = SequenceParameterSet();
  const Bytes pps = PictureParameterSet();
  Bytes media;
  std::vector<uint32_t> sizes;
  for (int frame = 0; frame < kFrames; ++frame) {
    const Bytes picture = Picture(frame);
    Put32(media, static_cast<uint32_t>(picture.size()));
    PutBytes(media, picture);
    // The stored size includes the 4-byte length in front of the picture, since readers fetch both
    // as one sample.
    sizes.push_back(static_cast<uint32_t>(picture.size() + 4));
  }
  Bytes ftyp;
  PutText(ftyp, "isom", 4);
  Put32(ftyp, 0x200);
  PutText(ftyp, "isomiso2avc1mp41", 16);
  const Bytes fileType = Box("ftyp", ftyp);
  // A first pass with offset 0 only measures. The offset takes 32 bits whatever its value, so the
  // second pass has the same size.
  const size_t movieSize = Movie(sps, pps, sizes, 0).size();
  // The 8 steps over the mdat header, to the first picture's length.
  const auto dataOffset = static_cast<uint32_t>(fileType.size() + movieSize + 8);
  const Bytes file = Join({fileType, Movie(sps, pps, sizes, dataOffset), Box("mdat", media)});

  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  out.close();
  // Checked after close, so a failed open, write or final flush all end here.
  if (!out) throw Failure("cannot write the sample video " + path);
  return file.size();
}

}  // namespace cli
