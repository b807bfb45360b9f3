// The glyph table of the built-in stroke font, in code point order.
#include "stroke_glyphs.hpp"

namespace fonts::stroke_font {

// clang-format off
const std::array<GlyphRow, kGlyphCount> kGlyphRows = {{
    {0x0020, 2.4, ""},  // space
    {0x0021, 1, "0i0e 0d0c"},  // !
    {0x0022, 2, "0i0g 2i2g"},  // quote
    {0x0023, 4, "1c1i 3c3i 0e4e 0g4g"},  // #
    {0x0024, 4, "4h3i1i0h0g1f3f4e4d3c1c0d 2j2b"},  // $
    {0x0025, 4, "0i1i1h0h0i 4i0c 3d4d4c3c3d"},  // %
    {0x0026, 4, "4c1h1i2i2h0e0d1c2c4e"},  // &
    {0x0027, 1, "0i0g"},  // apostrophe
    {0x0028, 2, "2i1h1d2c"},  // (
    {0x0029, 2, "0i1h1d0c"},  // )
    {0x002A, 4, "2h2d 0g4e 0e4g"},  // *
    {0x002B, 4, "2g2c 0e4e"},  // +
    {0x002C, 1, "0d0b"},  // ,
    {0x002D, 4, "1e3e"},  // -
    {0x002E, 1, "0d0c"},  // .
    {0x002F, 4, "0c4i"},  // /
    {0x0030, 4, "1c0d0h1i3i4h4d3c1c"},  // 0
    {0x0031, 4, "1h2i2c 1c3c"},  // 1
    {0x0032, 4, "0h1i3i4h4g0c4c"},  // 2
    {0x0033, 4, "0h1i3i4h4g3f1f 3f4e4d3c1c0d"},  // 3
    {0x0034, 4, "3c3i0e4e"},  // 4
    {0x0035, 4, "4i0i0f3f4e4d3c1c0d"},  // 5
    {0x0036, 4, "3i1i0h0d1c3c4d4e3f0f"},  // 6
    {0x0037, 4, "0i4i1c"},  // 7
    {0x0038, 4, "1f0g0h1i3i4h4g3f1f0e0d1c3c4d4e3f"},  // 8
    {0x0039, 4, "4f1f0g0h1i3i4h4d3c1c"},  // 9
    {0x003A, 1, "0g0f 0d0c"},  // :
    {0x003B, 1, "0g0f 0d0b"},  // ;
    {0x003C, 4, "4h0f4d"},  // <
    {0x003D, 4, "0f4f 0d4d"},  // =
    {0x003E, 4, "0h4f0d"},  // >
    {0x003F, 4, "0h1i3i4h4g2f2e 2d2c"},  // ?
    {0x0040, 4, "3d3f1f1d4d4h3i1i0h0d1c4c"},  // @
    {0x0041, 4, "0c2i4c 1f3f"},  // A
    {0x0042, 4, "0c0i3i4h4g3f0f 3f4e4d3c0c"},  // B
    {0x0043, 4, "4h3i1i0h0d1c3c4d"},  // C
    {0x0044, 4, "0c0i3i4h4d3c0c"},  // D
    {0x0045, 4, "4i0i0c4c 0f3f"},  // E
    {0x0046, 4, "4i0i0c 0f3f"},  // F
    {0x0047, 4, "4h3i1i0h0d1c3c4d4f2f"},  // G
    {0x0048, 4, "0c0i 4c4i 0f4f"},  // H
    {0x0049, 2, "1c1i 0i2i 0c2c"},  // I
    {0x004A, 4, "2i4i 3i3d2c1c0d"},  // J
    {0x004B, 4, "0c0i 4i0e 1f4c"},  // K
    {0x004C, 4, "0i0c4c"},  // L
    {0x004D, 4, "0c0i2f4i4c"},  // M
    {0x004E, 4, "0c0i4c4i"},  // N
    {0x004F, 4, "1c0d0h1i3i4h4d3c1c"},  // O
    {0x0050, 4, "0c0i3i4h4g3f0f"},  // P
    {0x0051, 4, "1c0d0h1i3i4h4d3c1c 2e4c"},  // Q
    {0x0052, 4, "0c0i3i4h4g3f0f 2f4c"},  // R
    {0x0053, 4, "4h3i1i0h0g1f3f4e4d3c1c0d"},  // S
    {0x0054, 4, "0i4i 2i2c"},  // T
    {0x0055, 4, "0i0d1c3c4d4i"},  // U
    {0x0056, 4, "0i2c4i"},  // V
    {0x0057, 4, "0i1c2f3c4i"},  // W
    {0x0058, 4, "0i4c 0c4i"},  // X
    {0x0059, 4, "0i2f4i 2f2c"},  // Y
    {0x005A, 4, "0i4i0c4c"},  // Z
    {0x005B, 2, "2i0i0c2c"},  // [
    {0x005C, 4, "0i4c"},  // backslash
    {0x005D, 2, "0i2i2c0c"},  // ]
    {0x005E, 4, "0g2i4g"},  // ^
    {0x005F, 4, "0b4b"},  // _
    {0x0060, 1, "0i1h"},  // `
    {0x0061, 4, "1g3g4f4c 4e1e0d1c3c4d"},  // a
    {0x0062, 4, "0i0c 0f1g3g4f4d3c1c0d"},  // b
    {0x0063, 4, "4f3g1g0f0d1c3c4d"},  // c
    {0x0064, 4, "4i4c 4f3g1g0f0d1c3c4d"},  // d
    {0x0065, 4, "0e4e4f3g1g0f0d1c4c"},  // e
    {0x0066, 3, "1c1h2i3i 0g2g"},  // f
    {0x0067, 4, "4g4b3a1a0b 4f3g1g0f0e1d3d4e"},  // g
    {0x0068, 4, "0i0c 0f1g3g4f4c"},  // h
    {0x0069, 1, "0g0c 0i0h"},  // i
    {0x006A, 2, "2g2b1a0a 2h2i"},  // j
    {0x006B, 4, "0i0c 4g0d 1e4c"},  // k
    {0x006C, 2, "0i1i1d2c"},  // l
    {0x006D, 4, "0g0c 0f1g2f2c 2f3g4f4c"},  // m
    {0x006E, 4, "0g0c 0f1g3g4f4c"},  // n
    {0x006F, 4, "1c0d0f1g3g4f4d3c1c"},  // o
    {0x0070, 4, "0g0a 0f1g3g4f4d3c1c0d"},  // p
    {0x0071, 4, "4g4a 4f3g1g0f0d1c3c4d"},  // q
    {0x0072, 3, "0g0c 0e2g3g"},  // r
    {0x0073, 4, "4f3g1g0f1e3e4d3c1c0d"},  // s
    {0x0074, 3, "1i1d2c3c 0g2g"},  // t
    {0x0075, 4, "0g0d1c3c4d 4g4c"},  // u
    {0x0076, 4, "0g2c4g"},  // v
    {0x0077, 4, "0g1c2e3c4g"},  // w
    {0x0078, 4, "0g4c 0c4g"},  // x
    {0x0079, 4, "0g2c 4g1a0a"},  // y
    {0x007A, 4, "0g4g0c4c"},  // z
    {0x007B, 2, "2i1h1g0f1e1d2c"},  // {
    {0x007C, 1, "0i0b"},  // |
    {0x007D, 2, "0i1h1g2f1e1d0c"},  // }
    {0x007E, 4, "0e1f3e4f"},  // ~
    {0x00B0, 2, "1i0h1g2h1i"},  // °
    {0x00B1, 4, "2h2d 0f4f 0c4c"},  // ±
    {0x00C0, 4, "0c2i4c 1f3f 1l2j"},  // À
    {0x00C1, 4, "0c2i4c 1f3f 3l2j"},  // Á
    {0x00C2, 4, "0c2i4c 1f3f 1j2k3j"},  // Â
    {0x00C3, 4, "0c2i4c 1f3f 0j1k3j4k"},  // Ã
    {0x00C4, 4, "0c2i4c 1f3f 1k1j 3k3j"},  // Ä
    {0x00C5, 4, "0c2i4c 1f3f 2j1k2l3k2j"},  // Å
    {0x00C7, 4, "4h3i1i0h0d1c3c4d 2c2b1a"},  // Ç
    {0x00C8, 4, "4i0i0c4c 0f3f 1l2j"},  // È
    {0x00C9, 4, "4i0i0c4c 0f3f 3l2j"},  // É
    {0x00CA, 4, "4i0i0c4c 0f3f 1j2k3j"},  // Ê
    {0x00CB, 4, "4i0i0c4c 0f3f 1k1j 3k3j"},  // Ë
    {0x00CC, 2, "1c1i 0i2i 0c2c 0l1j"},  // Ì
    {0x00CD, 2, "1c1i 0i2i 0c2c 2l1j"},  // Í
    {0x00CE, 2, "1c1i 0i2i 0c2c 0j1k2j"},  // Î
    {0x00CF, 2, "1c1i 0i2i 0c2c 0k0j 2k2j"},  // Ï
    {0x00D1, 4, "0c0i4c4i 0j1k3j4k"},  // Ñ
    {0x00D2, 4, "1c0d0h1i3i4h4d3c1c 1l2j"},  // Ò
    {0x00D3, 4, "1c0d0h1i3i4h4d3c1c 3l2j"},  // Ó
    {0x00D4, 4, "1c0d0h1i3i4h4d3c1c 1j2k3j"},  // Ô
    {0x00D5, 4, "1c0d0h1i3i4h4d3c1c 0j1k3j4k"},  // Õ
    {0x00D6, 4, "1c0d0h1i3i4h4d3c1c 1k1j 3k3j"},  // Ö
    {0x00D8, 4, "1c0d0h1i3i4h4d3c1c 0c4i"},  // Ø
    {0x00D9, 4, "0i0d1c3c4d4i 1l2j"},  // Ù
    {0x00DA, 4, "0i0d1c3c4d4i 3l2j"},  // Ú
    {0x00DB, 4, "0i0d1c3c4d4i 1j2k3j"},  // Û
    {0x00DC, 4, "0i0d1c3c4d4i 1k1j 3k3j"},  // Ü
    {0x00DD, 4, "0i2f4i 2f2c 3l2j"},  // Ý
    {0x00E0, 4, "1g3g4f4c 4e1e0d1c3c4d 1i2h"},  // à
    {0x00E1, 4, "1g3g4f4c 4e1e0d1c3c4d 3i2h"},  // á
    {0x00E2, 4, "1g3g4f4c 4e1e0d1c3c4d 1h2i3h"},  // â
    {0x00E3, 4, "1g3g4f4c 4e1e0d1c3c4d 0h1i3h4i"},  // ã
    {0x00E4, 4, "1g3g4f4c 4e1e0d1c3c4d 1i1h 3i3h"},  // ä
    {0x00E5, 4, "1g3g4f4c 4e1e0d1c3c4d 2h1i2j3i2h"},  // å
    {0x00E7, 4, "4f3g1g0f0d1c3c4d 2c2b1a"},  // ç
    {0x00E8, 4, "0e4e4f3g1g0f0d1c4c 1i2h"},  // è
    {0x00E9, 4, "0e4e4f3g1g0f0d1c4c 3i2h"},  // é
    {0x00EA, 4, "0e4e4f3g1g0f0d1c4c 1h2i3h"},  // ê
    {0x00EB, 4, "0e4e4f3g1g0f0d1c4c 1i1h 3i3h"},  // ë
    {0x00EC, 1, "0g0c 0i1h"},  // ì
    {0x00ED, 1, "0g0c 1i0h"},  // í
    {0x00EE, 1, "0g0c 0h1i2h"},  // î
    {0x00EF, 1, "0g0c 0i0h 1i1h"},  // ï
    {0x00F1, 4, "0g0c 0f1g3g4f4c 0h1i3h4i"},  // ñ
    {0x00F2, 4, "1c0d0f1g3g4f4d3c1c 1i2h"},  // ò
    {0x00F3, 4, "1c0d0f1g3g4f4d3c1c 3i2h"},  // ó
    {0x00F4, 4, "1c0d0f1g3g4f4d3c1c 1h2i3h"},  // ô
    {0x00F5, 4, "1c0d0f1g3g4f4d3c1c 0h1i3h4i"},  // õ
    {0x00F6, 4, "1c0d0f1g3g4f4d3c1c 1i1h 3i3h"},  // ö
    {0x00F8, 4, "1c0d0h1i3i4h4d3c1c 0c4i"},  // ø
    {0x00F9, 4, "0g0d1c3c4d 4g4c 1i2h"},  // ù
    {0x00FA, 4, "0g0d1c3c4d 4g4c 3i2h"},  // ú
    {0x00FB, 4, "0g0d1c3c4d 4g4c 1h2i3h"},  // û
    {0x00FC, 4, "0g0d1c3c4d 4g4c 1i1h 3i3h"},  // ü
    {0x00FD, 4, "0g2c 4g1a0a 3i2h"},  // ý
    {0x00FF, 4, "0g2c 4g1a0a 1i1h 3i3h"},  // ÿ
    {0x0178, 4, "0i2f4i 2f2c 1k1j 3k3j"},  // Ÿ
    {0x2022, 2, "1f0e1d2e1f"},  // •
    {0x2300, 4, "1c0d0h1i3i4h4d3c1c 0c4i"},  // ⌀
}};
// clang-format on

}  // namespace fonts::stroke_font
