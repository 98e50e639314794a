// mkico: turns a text pixel map into a 32 x 32, 16-colour .ico file.
//
//   mkico MAP.txt OUT.ico
//
// The map format is described in resources/icons/README.md: lines starting with '#' are
// comments, every other line is one row of pixels, top row first; there are exactly 32
// rows of exactly 32 characters. '0'-'9' and 'A'-'F' are indexes into the standard
// 16-colour palette, '.' is a transparent pixel. A "\r\n" line ending is accepted.
//
// The output is the classic single-image icon: ICONDIR, one ICONDIRENTRY, a 40-byte
// BITMAPINFOHEADER of double height, a 16-entry palette, the 4-bit colour bitmap and the
// 1-bit AND mask, both bottom-up: 766 bytes. Transparent pixels have colour index 0 and
// mask bit 1. A malformed map is rejected with a message naming the file and line, the
// exit status is 1 and no output file is left behind (a stale one is removed).

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

constexpr int kSize = 32;
constexpr char kTransparent = '.';

constexpr std::size_t kDirSize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::size_t kPaletteSize = 16 * 4;
constexpr std::size_t kXorRowBytes = kSize / 2;                 // 4 bits a pixel
constexpr std::size_t kAndRowBytes = ((kSize + 31) / 32) * 4;   // 1 bit a pixel, rows padded to 4 bytes
constexpr std::size_t kXorSize = kXorRowBytes * kSize;          // 512
constexpr std::size_t kAndSize = kAndRowBytes * kSize;          // 128
constexpr std::size_t kImageOffset = kDirSize + kEntrySize;     // 22
constexpr std::size_t kImageSize = kInfoHeaderSize + kPaletteSize + kXorSize + kAndSize; // 744
constexpr std::size_t kFileSize = kImageOffset + kImageSize;    // 766
static_assert(kImageSize == 744 && kFileSize == 766);

struct Rgb {
    std::uint8_t r, g, b;
};

// The standard 16-colour palette, by index.
constexpr std::array<Rgb, 16> kPalette{{
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
    {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
    {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
}};

// One pixel of a map: a palette index 0-15, or kClear for a transparent pixel.
constexpr int kClear = 16;
constexpr int kBad = -1;
using PixelMap = std::array<std::array<std::uint8_t, kSize>, kSize>;

// The pixel a map character stands for, kBad for a character that is not a pixel.
int decodePixel(char c)
{
    if (c == kTransparent)
        return kClear;
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return kBad;
}

std::string describeChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    char buf[16];
    if (u >= 0x20 && u < 0x7f)
        std::snprintf(buf, sizeof buf, "'%c'", c);
    else
        std::snprintf(buf, sizeof buf, "byte 0x%02X", u);
    return buf;
}

// Parses the text of a map; on failure returns nothing and sets `error` to a message
// that starts with the map's name.
std::optional<PixelMap> parseMap(std::string_view text, const std::string& name, std::string& error)
{
    PixelMap map{};
    int rows = 0;
    int lineNo = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find('\n', pos);
        std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? text.size() : end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty() && line.front() == '#')
            continue;

        const std::string where = name + ":" + std::to_string(lineNo);
        if (rows == kSize) {
            error = where + ": more than " + std::to_string(kSize) + " pixel rows, expected exactly "
                + std::to_string(kSize);
            return std::nullopt;
        }
        if (line.size() != static_cast<std::size_t>(kSize)) {
            error = where + ": row is " + std::to_string(line.size()) + " pixels wide, expected "
                + std::to_string(kSize);
            return std::nullopt;
        }
        for (int x = 0; x < kSize; ++x) {
            const int pixel = decodePixel(line[static_cast<std::size_t>(x)]);
            if (pixel == kBad) {
                error = where + ":" + std::to_string(x + 1) + ": unknown pixel character "
                    + describeChar(line[static_cast<std::size_t>(x)])
                    + " (use 0-9 and A-F for the 16 colours, '.' for transparent)";
                return std::nullopt;
            }
            map[static_cast<std::size_t>(rows)][static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(pixel);
        }
        ++rows;
    }
    if (rows != kSize) {
        error = name + ": " + std::to_string(rows) + " pixel rows, expected exactly " + std::to_string(kSize);
        return std::nullopt;
    }
    return map;
}

class Writer {
public:
    void u8(std::uint8_t v) { bytes_.push_back(v); }
    void u16(std::uint16_t v)
    {
        u8(static_cast<std::uint8_t>(v & 0xff));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v)
    {
        u16(static_cast<std::uint16_t>(v & 0xffff));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    std::vector<std::uint8_t>& bytes() { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

std::vector<std::uint8_t> encodeIcon(const PixelMap& map)
{
    Writer w;
    // ICONDIR
    w.u16(0);   // reserved
    w.u16(1);   // type: icon
    w.u16(1);   // one image
    // ICONDIRENTRY
    w.u8(kSize);   // width
    w.u8(kSize);   // height
    w.u8(16);      // colours
    w.u8(0);       // reserved
    w.u16(1);      // planes
    w.u16(4);      // bits per pixel
    w.u32(static_cast<std::uint32_t>(kImageSize));
    w.u32(static_cast<std::uint32_t>(kImageOffset));
    // BITMAPINFOHEADER; the height covers the colour bitmap and the mask
    w.u32(static_cast<std::uint32_t>(kInfoHeaderSize));
    w.u32(kSize);
    w.u32(2 * kSize);
    w.u16(1);   // planes
    w.u16(4);   // bits per pixel
    w.u32(0);   // BI_RGB
    w.u32(static_cast<std::uint32_t>(kXorSize + kAndSize));
    w.u32(0);   // horizontal resolution
    w.u32(0);   // vertical resolution
    w.u32(0);   // colours used: all 16
    w.u32(0);   // important colours: all
    // palette, as B, G, R, 0
    for (const Rgb& c : kPalette) {
        w.u8(c.b);
        w.u8(c.g);
        w.u8(c.r);
        w.u8(0);
    }
    // colour bitmap, bottom row first, the left pixel in the high nibble
    for (int y = kSize - 1; y >= 0; --y) {
        const auto& row = map[static_cast<std::size_t>(y)];
        for (std::size_t x = 0; x < static_cast<std::size_t>(kSize); x += 2) {
            const int hi = row[x] == kClear ? 0 : row[x];
            const int lo = row[x + 1] == kClear ? 0 : row[x + 1];
            w.u8(static_cast<std::uint8_t>((hi << 4) | lo));
        }
    }
    // AND mask, bottom row first, the left pixel in the high bit; 1 = transparent
    for (int y = kSize - 1; y >= 0; --y) {
        const auto& row = map[static_cast<std::size_t>(y)];
        std::array<std::uint8_t, kAndRowBytes> bits{};
        for (std::size_t x = 0; x < static_cast<std::size_t>(kSize); ++x)
            if (row[x] == kClear)
                bits[x / 8] = static_cast<std::uint8_t>(bits[x / 8] | (0x80u >> (x % 8)));
        for (std::uint8_t b : bits)
            w.u8(b);
    }
    return std::move(w.bytes());
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "mkico: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return fail("usage: mkico MAP.txt OUT.ico");
    const std::string mapPath = argv[1];
    const std::filesystem::path outPath = argv[2];

    // Whatever happens below, an old output must not outlive a failed run.
    std::error_code ec;
    std::filesystem::remove(outPath, ec);

    if (std::filesystem::is_directory(mapPath, ec))
        return fail(mapPath + ": is a directory, not a pixel map");
    std::ifstream in(mapPath, std::ios::binary);
    if (!in)
        return fail(mapPath + ": cannot open the pixel map");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return fail(mapPath + ": cannot read the pixel map");

    std::string error;
    const auto map = parseMap(text.str(), mapPath, error);
    if (!map)
        return fail(error);
    const std::vector<std::uint8_t> icon = encodeIcon(*map);
    if (icon.size() != kFileSize)
        return fail("internal error: icon of " + std::to_string(icon.size()) + " bytes");

    // Written beside the target and renamed, so that the target is whole or absent.
    std::filesystem::path tmpPath = outPath;
    tmpPath += ".tmp";
    {
        std::ofstream out(tmpPath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(icon.data()), static_cast<std::streamsize>(icon.size()));
        out.close();
        if (!out) {
            std::filesystem::remove(tmpPath, ec);
            return fail(outPath.string() + ": cannot write the icon");
        }
    }
    std::filesystem::rename(tmpPath, outPath, ec);
    if (ec) {
        std::filesystem::remove(tmpPath, ec);
        return fail(outPath.string() + ": cannot write the icon");
    }
    return 0;
}
