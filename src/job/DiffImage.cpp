// DiffImage: one-bit pages, their comparison, the areas of changes and their painting.
#include "job/DiffImage.h"

#include "platform/BandedPage.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace perlido {

namespace {

// The bits of the last byte of a row that lie beyond the page's width.
unsigned char tailMask(int width)
{
    // For example, a width of 10 uses 2 bits of the last byte: 0xFF << 6 gives 0xC0. A width that
    // is a multiple of 8 keeps the whole byte.
    const int used = width & 7;
    return used == 0 ? 0xFF : (unsigned char)(0xFF << (8 - used));
}

// out[x] = in[x + shift] (shift > 0: the row moved towards its start; < 0: towards its end),
// ORed into out.
void orShifted(const unsigned char* in, unsigned char* out, std::size_t bytes, int shift)
{
    // The shift is split into whole bytes and leftover bits, so each output byte combines two
    // neighbouring input bytes. For example, shift 10 gives whole 1 and bits 2, so out[i] |=
    // in[i+1] << 2 | in[i+2] >> 6. Bits that would come from beyond the row are zero.
    const bool back = shift < 0;
    const int s = back ? -shift : shift;
    const std::size_t whole = std::size_t(s >> 3);
    const int bits = s & 7;
    // When the shift is as long as the row, no pixel lands inside it.
    if (whole >= bytes) return;
    if (!back) {
        for (std::size_t i = 0; i + whole < bytes; ++i) {
            unsigned v = unsigned(in[i + whole]) << bits;
            if (bits && i + whole + 1 < bytes) v |= unsigned(in[i + whole + 1]) >> (8 - bits);
            out[i] |= (unsigned char)v;
        }
    } else {
        // Moving towards the end leaves the first whole bytes untouched, since their source lies
        // before the row.
        for (std::size_t i = whole; i < bytes; ++i) {
            unsigned v = unsigned(in[i - whole]) >> bits;
            if (bits && i >= whole + 1) v |= unsigned(in[i - whole - 1]) << (8 - bits);
            out[i] |= (unsigned char)v;
        }
    }
}

}  // namespace

// Negative sizes become 0. Rows are rounded up to whole bytes (a width of 10 takes 2 bytes), and
// every bit starts as paper.
BitImage::BitImage(int width, int height)
    : m_width(std::max(0, width)), m_height(std::max(0, height)), m_rowBytes(std::size_t(m_width + 7) / 8),
      m_bits(m_rowBytes * std::size_t(m_height), 0)
{
}

BitImage BitImage::fromPacked(const PackedPage& page)
{
    BitImage image(page.width(), page.height());
    const bool oneBit = page.blackAndWhite();
    // The row is read either packed at one bit per pixel or at three bytes per pixel.
    std::vector<unsigned char> line(oneBit ? image.m_rowBytes : std::size_t(image.m_width) * 3);
    const unsigned char tail = tailMask(image.m_width);
    for (int y = 0; y < image.m_height; ++y) {
        page.row(y, oneBit, line.data());
        unsigned char* out = image.row(y);
        if (oneBit) {
            // The page's rows keep white as 1.
            for (std::size_t i = 0; i < image.m_rowBytes; ++i) out[i] = (unsigned char)~line[i];
            // Inverting turns the padding bits past the width into ink. They are cleared here
            // because empty() and operator== look at whole bytes.
            if (image.m_rowBytes) out[image.m_rowBytes - 1] &= tail;
        } else {
            for (int x = 0; x < image.m_width; ++x) {
                const unsigned char* p = &line[std::size_t(x) * 3];
                // Any pixel whose three bytes are not all 0xFF counts as ink.
                if ((p[0] & p[1] & p[2]) != 0xFF) out[x >> 3] |= (unsigned char)(0x80 >> (x & 7));
            }
        }
    }
    return image;
}

bool BitImage::empty() const
{
    return std::all_of(m_bits.begin(), m_bits.end(), [](unsigned char b) { return b == 0; });
}

bool BitImage::operator==(const BitImage& o) const
{
    return m_width == o.m_width && m_height == o.m_height && m_bits == o.m_bits;
}

BitImage BitImage::grown(int radius) const
{
    // The square is grown in two passes, first across and then along, so each pixel costs about 2
    // × radius ORs instead of a whole square.
    if (radius <= 0) return *this;
    // Across: each row ORed with itself moved by 1 ... radius pixels either way.
    BitImage across(m_width, m_height);
    const unsigned char tail = tailMask(m_width);
    for (int y = 0; y < m_height; ++y) {
        const unsigned char* in = row(y);
        unsigned char* out = across.row(y);
        std::copy(in, in + m_rowBytes, out);
        for (int s = 1; s <= radius; ++s) {
            orShifted(in, out, m_rowBytes, s);
            orShifted(in, out, m_rowBytes, -s);
        }
        // A shift towards the start can carry ink into the padding bits, so they are cleared
        // again.
        if (m_rowBytes) out[m_rowBytes - 1] &= tail;
    }
    // Along: each row ORed with the rows within radius above and below.
    BitImage result(m_width, m_height);
    for (int y = 0; y < m_height; ++y) {
        unsigned char* out = result.row(y);
        // The window of rows is clamped to the page. For example, with radius 1, ink at (5, 5)
        // becomes the block from columns 4 to 6 and rows 4 to 6.
        const int from = std::max(0, y - radius), to = std::min(m_height - 1, y + radius);
        for (int k = from; k <= to; ++k) {
            const unsigned char* in = across.row(k);
            for (std::size_t i = 0; i < m_rowBytes; ++i) out[i] |= in[i];
        }
    }
    return result;
}

BitImage BitImage::without(const BitImage& other) const
{
    BitImage result(*this);
    const std::size_t n = std::min(m_bits.size(), other.m_bits.size());
    for (std::size_t i = 0; i < n; ++i) result.m_bits[i] &= (unsigned char)~other.m_bits[i];
    return result;
}

BitImage BitImage::united(const BitImage& other) const
{
    BitImage result(*this);
    const std::size_t n = std::min(m_bits.size(), other.m_bits.size());
    for (std::size_t i = 0; i < n; ++i) result.m_bits[i] |= other.m_bits[i];
    return result;
}

LayerChange compareLayers(const BitImage& oldImage, const BitImage& newImage, int tolerance)
{
    LayerChange change;
    if (tolerance <= 0) {
        change.oldOnly = oldImage.without(newImage);
        change.newOnly = newImage.without(oldImage);
    } else {
        // Only the other revision is grown. For example, with tolerance 1, an edge of the new
        // revision that moved by one pixel falls inside the grown old ink and is not counted as
        // new.
        change.oldOnly = oldImage.without(newImage.grown(tolerance));
        change.newOnly = newImage.without(oldImage.grown(tolerance));
    }
    return change;
}

namespace {

// A grid cell that holds changed pixels.
struct Cell {
    // A root's parent is its own index.
    int parent;  // union-find over the marked cells
    int left, top, right, bottom;
    std::uint64_t oldPixels = 0, newPixels = 0;
};

// Each step points the cell at its grandparent (path halving), which keeps later look-ups short.
int rootOf(std::vector<Cell>& cells, int i)
{
    while (cells[std::size_t(i)].parent != i) {
        cells[std::size_t(i)].parent = cells[std::size_t(cells[std::size_t(i)].parent)].parent;
        i = cells[std::size_t(i)].parent;
    }
    return i;
}

// The grid of cells at most this many cells in all, whatever the page and the distance.
constexpr double kMaxCells = 4.0e6;

}  // namespace

std::vector<ChangeArea> findAreas(const LayerChange& change, double joinPixels)
{
    const int width = change.oldOnly.width(), height = change.oldOnly.height();
    if (width == 0 || height == 0) return {};
    // Cells are a quarter of joinPixels a side, at least 1 pixel, and are made larger when the
    // grid would exceed kMaxCells. For example, joinPixels 40 on a 10000 by 8000 page gives cell
    // max(10, ceil(4.47) = 5) = 10, reach 4, and 1000 by 800 cells.
    int cell = std::max(1, int(joinPixels / 4));
    const int least = int(std::ceil(std::sqrt(double(width) * double(height) / kMaxCells)));
    cell = std::max(cell, least);
    const int reach = std::max(1, int(std::ceil(joinPixels / cell)));
    const int columns = (width + cell - 1) / cell, rows = (height + cell - 1) / cell;

    // The grid only maps to entries in cells, which are made just for grid cells that hold changed
    // pixels, so memory follows the changes rather than the page.
    std::vector<int> index(std::size_t(columns) * std::size_t(rows), -1);
    std::vector<Cell> cells;
    auto mark = [&](int x, int y, bool isOld) {
        const std::size_t k = std::size_t(y / cell) * std::size_t(columns) + std::size_t(x / cell);
        int& i = index[k];
        if (i < 0) {
            i = int(cells.size());
            cells.push_back({i, x, y, x, y});
        }
        Cell& c = cells[std::size_t(i)];
        c.left = std::min(c.left, x);
        c.right = std::max(c.right, x);
        c.top = std::min(c.top, y);
        c.bottom = std::max(c.bottom, y);
        (isOld ? c.oldPixels : c.newPixels) += 1;
    };
    // Bytes with no ink are skipped whole; for each set bit, the pixel is recorded in its grid
    // cell with whether it is old or new.
    for (int y = 0; y < height; ++y) {
        for (const BitImage* image : {&change.oldOnly, &change.newOnly}) {
            const unsigned char* bits = image->row(y);
            for (std::size_t b = 0; b < image->rowBytes(); ++b) {
                if (!bits[b]) continue;
                for (int k = 0; k < 8; ++k)
                    if (bits[b] & (0x80 >> k)) mark(int(b) * 8 + k, y, image == &change.oldOnly);
            }
        }
    }

    // Cells within reach of each other belong together; each looks back at those before it.
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // A cell's box lies inside its own grid cell, so its left and top give its grid position.
        const int cx = cells[i].left / cell, cy = cells[i].top / cell;
        // Only the grid cells within reach that come earlier in row-major order are checked. Every
        // pair within reach is still linked, because the later cell of the pair looks back at the
        // earlier one, and all cells are marked before this pass.
        for (int dy = -reach; dy <= 0; ++dy) {
            const int ny = cy + dy;
            if (ny < 0) continue;
            for (int dx = -reach; dx <= reach; ++dx) {
                if (dy == 0 && dx >= 0) break;
                const int nx = cx + dx;
                if (nx < 0 || nx >= columns) continue;
                const int j = index[std::size_t(ny) * std::size_t(columns) + std::size_t(nx)];
                if (j < 0) continue;
                const int a = rootOf(cells, int(i)), b = rootOf(cells, j);
                // The larger root is attached under the smaller, so a root is always the lowest
                // index in its group.
                if (a != b) cells[std::size_t(std::max(a, b))].parent = std::min(a, b);
            }
        }
    }

    std::vector<int> areaOf(cells.size(), -1);
    std::vector<ChangeArea> areas;
    // Each group's cell boxes and pixel counts are merged into one area, numbered in the order its
    // first cell was found.
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int root = rootOf(cells, int(i));
        int& a = areaOf[std::size_t(root)];
        const Cell& c = cells[i];
        if (a < 0) {
            a = int(areas.size());
            areas.push_back({c.left, c.top, c.right, c.bottom, 0, 0});
        }
        ChangeArea& area = areas[std::size_t(a)];
        area.left = std::min(area.left, c.left);
        area.top = std::min(area.top, c.top);
        area.right = std::max(area.right, c.right);
        area.bottom = std::max(area.bottom, c.bottom);
        area.oldPixels += c.oldPixels;
        area.newPixels += c.newPixels;
    }
    std::sort(areas.begin(), areas.end(), [](const ChangeArea& a, const ChangeArea& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    return areas;
}

std::uint64_t paintImage(Canvas& canvas, const BitImage& image, Colour colour)
{
    const Paint paint{Pen{colour, 1, PenMode::Copy}, Brush{colour, BrushStyle::Solid}};
    struct Run {
        int from, to;  // pixels, inclusive
        int top;       // the first row of the run's rectangle
    };
    std::vector<Run> open, next;
    std::uint64_t drawn = 0;
    auto close = [&](const Run& r, int bottom) {
        canvas.rectangle(paint, r.from, r.top, r.to + 1, bottom);
        ++drawn;
    };
    const int width = image.width();
    // The loop runs one row past the end; that last pass has no runs and closes every rectangle
    // still open.
    for (int y = 0; y <= image.height(); ++y) {
        next.clear();
        std::size_t o = 0;
        auto take = [&](int from, int to) {
            // The open rectangles that end before this run are closed; one that has the same
            // columns goes on.
            while (o < open.size() && open[o].from < from) close(open[o++], y);
            if (o < open.size() && open[o].from == from && open[o].to == to) {
                next.push_back(open[o++]);
                return;
            }
            // A new rectangle starts at this row. For example, ink in columns 4 to 6 on rows 0 and
            // 1 stays one rectangle, closed on row 2 as rectangle(4, 0, 7, 2).
            next.push_back({from, to, y});
        };
        if (y < image.height()) {
            const unsigned char* bits = image.row(y);
            int x = 0;
            while (x < width) {
                const unsigned char byte = bits[x >> 3];
                // A byte of paper is skipped whole when x is at its start.
                if ((x & 7) == 0 && byte == 0) {
                    x += 8;
                    continue;
                }
                if (!((byte >> (7 - (x & 7))) & 1)) {
                    ++x;
                    continue;
                }
                const int from = x;
                while (x < width) {
                    const unsigned char b = bits[x >> 3];
                    // A byte that is all ink is skipped whole only if it lies entirely within the
                    // width, so padding bits never extend a run.
                    if ((x & 7) == 0 && b == 0xFF && x + 8 <= width) {
                        x += 8;
                        continue;
                    }
                    if (!((b >> (7 - (x & 7))) & 1)) break;
                    ++x;
                }
                // The run's columns are inclusive: from up to x - 1.
                take(from, x - 1);
            }
        }
        while (o < open.size()) close(open[o++], y);
        open.swap(next);
    }
    return drawn;
}

}  // namespace perlido
