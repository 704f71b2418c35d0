// Interpreter: character dispatch, words, blocks and the modal state of a drawing pass.
#include "gerber/Interpreter.h"

#include "gerber/ApertureSelect.h"
#include "platform/Convert.h"

#include <algorithm>
#include <cmath>

namespace perlido {

namespace {
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isLineBreak(int c) { return c == '\r' || c == '\n'; }
}  // namespace

GerberInterpreter::GerberInterpreter(GerberContext& ctx, BlockSink& sink, CancelPoll& poll,
                                     ParameterHandler& params)
    : m_ctx(ctx), m_repeat(sink), m_blocks(m_repeat, ctx), m_sink(m_blocks), m_poll(poll), m_params(params)
{
}

// Takes the next byte after polling for a cancel; a cancel reads as the end of the file.
inline int GerberInterpreter::next()
{
    if (m_cancelled || m_abandoned) return ByteReader::kEnd;
    if (m_poll.cancelled()) {
        m_cancelled = true;
        return ByteReader::kEnd;
    }
    const int c = m_in->get();
    if (c == '\n') ++m_state.line;
    return c;
}

PassResult GerberInterpreter::run(ByteReader& in)
{
    m_in = &in;
    m_state = InterpreterState();
    // The pen stands at the file's origin until the file places it: a coordinate that is
    // never written (a file that gives only Y) keeps the origin's value, and a first
    // operation before any coordinate starts there, whatever the file before it left.
    m_state.coords.currentPoint = boardToDevice(m_ctx.mapping, 0, 0);
    m_ctx.previousPoint = m_state.coords.currentPoint;
    m_fromXMm = m_fromYMm = 0;
    m_state.quarterArcs = m_ctx.format.arc == ArcMode::QuarterCircle;
    m_sink.startFile();
    m_cancelled = false;
    m_abandoned = false;
    m_ctx.table.resetMacroCount();
    m_params.startFile(in.path());

    for (;;) {
        const int c = next();
        if (c == ByteReader::kEnd) break;
        dispatch(c);
        if (m_abandoned) break;
    }
    m_sink.endFile();
    m_in = nullptr;
    if (m_abandoned) return PassResult::Abandoned;
    if (m_cancelled) return PassResult::Cancelled;
    return PassResult::Completed;
}

void GerberInterpreter::dispatch(int c)
{
    if (m_state.inMacroDefinition && c != '%' && !isLineBreak(c)) {
        readMacroLine(c);
        return;
    }
    if (c == '%' || (m_state.inParameterBlock && !isLineBreak(c)) || (m_state.adBlockOpen && c == 'A')) {
        readPiece(c);
        return;
    }
    switch (c) {
    case '\r':
    case '\n':
    case '*':
        endOfBlock();
        break;
    case 'D': dWord(); break;
    case 'G': gWord(); break;
    case 'X':
    case 'Y':
    case 'I':
    case 'J':
        coordinateWord(char(c));
        break;
    default:
        break;  // M codes, N numbers, blanks and every other character
    }
}

void GerberInterpreter::closeParameterBlock()
{
    m_state.inParameterBlock = false;
    if (m_state.inMacroDefinition) {
        ApertureTable& t = m_ctx.table;
        if (t.macroCount() == 0 || t.macroLine(t.macroCount()) != "END") t.appendMacroLine("END");
        m_state.inMacroDefinition = false;
    }
}

// A parameter piece: from this character up to the next "*", "%", CR or LF, which ends
// it and is consumed; "$" stands for "*".
void GerberInterpreter::readPiece(int first)
{
    m_state.pieceLine = m_state.line;
    m_piece.assign(1, first == '$' ? '*' : char(first));
    if (first == '%') {
        if (m_state.inParameterBlock) {
            // A "%" that closes a block is a piece of its own: what follows it on its line
            // ("%ADD10R,7X7*%D10*") is read as blocks again.
            closeParameterBlock();
            handPiece();
            return;
        }
        m_state.inParameterBlock = true;
    }
    int terminator = ByteReader::kEnd;
    for (;;) {
        const int c = m_in->peek();
        if (c == ByteReader::kEnd) break;
        if (c == '*' || c == '%' || isLineBreak(c)) {
            // In an empty block ("%%") the second "%" is left to close it.
            if (!(c == '%' && m_piece == "%")) {
                if (next() == ByteReader::kEnd) return;
            }
            terminator = c;
            break;
        }
        if (next() == ByteReader::kEnd) return;
        m_piece += c == '$' ? '*' : char(c);
    }
    if (terminator == '*') m_piece += '*';
    if (terminator == '%' && m_piece != "%") closeParameterBlock();
    handPiece();
}

// The piece read goes to the step and repeat, the block apertures and image parameters,
// and the parameter handler.
void GerberInterpreter::handPiece()
{
    if (m_piece == "%") m_state.adBlockOpen = false;
    else if (m_piece.find("%ADD") != std::string::npos) m_state.adBlockOpen = true;
    // A step and repeat of an RS-274X file.
    const std::size_t sr = m_piece[0] == '%' ? 1 : 0;
    if (m_ctx.format.format == GerberFormat::RS274X && m_piece.compare(sr, 2, "SR") == 0)
        m_repeat.parameter(
            m_piece.substr(sr + 2), m_ctx,
            [in = m_in, at = m_in->offset()] { return in->lineAt(at > 0 ? at - 1 : 0); }, m_in->fileSize());
    // Block apertures and the image and object parameters of an RS-274X file, and its own
    // number format and unit, which hold for this file from where they stand.
    if (m_ctx.format.format == GerberFormat::RS274X) {
        m_blocks.parameter(m_piece);
        formatParameter(m_piece.c_str() + sr);
    }
    m_params.piece(m_piece, m_state);
}

// A macro definition line: up to the next CR, LF or "%", which is left for dispatch.
void GerberInterpreter::readMacroLine(int first)
{
    m_piece.assign(1, char(first));
    int endedBy = ByteReader::kEnd;
    for (;;) {
        const int c = m_in->peek();
        if (c == ByteReader::kEnd) break;
        if (c == '%' || isLineBreak(c)) {
            endedBy = c;
            break;
        }
        if (next() == ByteReader::kEnd) return;
        m_piece += char(c);
    }
    m_params.macroLine(m_piece, endedBy, m_state);
}

// FS and MO: text is the piece without its leading "%".
void GerberInterpreter::formatParameter(const char* text)
{
    if (text[0] == 'F' && text[1] == 'S') {
        applyFS(text + 2, m_ctx.format, m_ctx.number);
        m_state.fsSeen = true;
    } else if (text[0] == 'M' && text[1] == 'O') {
        applyMO(text + 2, m_ctx.format, m_ctx.number);
        m_state.moSeen = true;
    }
}

// G70/G71 (inch, mm) count while the file has stated no unit of its own, G90/G91
// (absolute, incremental) while it has stated no number format.
void GerberInterpreter::formatCode(std::string_view word)
{
    if (m_ctx.format.format != GerberFormat::RS274X && !m_ctx.rs274dFormatCodes) return;
    GerberInFormat& f = m_ctx.format;
    if (wordIs(word, "90") && !m_state.fsSeen) f.type = CoordType::Absolute;
    else if (wordIs(word, "91") && !m_state.fsSeen) f.type = CoordType::Incremental;
    else if (wordIs(word, "70") && !m_state.moSeen) {
        f.unit = Unit::Inch;
        m_ctx.number.unitCode = 2;
    } else if (wordIs(word, "71") && !m_state.moSeen) {
        f.unit = Unit::Mm;
        m_ctx.number.unitCode = 1;
    }
}

bool GerberInterpreter::isValueChar(int c) const { return isDigit(c) || c == '+' || c == '-' || c == '.'; }

// The number after D or G (digits), or the value after X, Y, I or J (digits, "-" and "."
// kept, "+" dropped). The character that ends it stays for dispatch. Line breaks:
// - CR LF followed by a character of the number lets it go on on the next line; after a
//   value, CR LF followed by X, Y, I or J is dropped, so the next word joins the block;
// - LF followed by a digit lets it go on; in RS-274X an LF followed by any character up
//   to "9" is dropped and ends it;
// - any other line break ends it and is dispatched (usually as an end of block).
std::string_view GerberInterpreter::collectNumber(NumberKind kind)
{
    const bool value = kind == NumberKind::Value;
    auto belongs = [&](int c) { return value ? isValueChar(c) : isDigit(c); };
    std::string& out = m_word;
    out.clear();
    m_quickValid = false;
    if (m_cancelled || m_abandoned) return out;
    // The run of the number's characters already read ahead is taken at once. Most numbers
    // end there, with a character that is not a line break: then the number is that run
    // itself, looked at where it stands in the reader's buffer (which stays put until the
    // next byte is read). Otherwise what ends the run is looked at one character at a time.
    std::size_t size = 0;
    const unsigned char* ahead = m_in->window(size);
    // The usual value, an optional "-" and a few digits, is taken and decoded in one step.
    if (value) {
        if (const std::size_t taken =
                plainValue(ahead, size, m_ctx.format.suppress, m_ctx.number.totalDigits, m_quickValue)) {
            m_in->skip(taken);
            if (m_poll.advance(taken)) {
                m_cancelled = true;
                return out;
            }
            m_quickValid = true;
            return std::string_view(reinterpret_cast<const char*>(ahead), taken);
        }
    }
    std::size_t n = 0;
    bool plus = false;
    ValueRun scanned;
    if (value) {
        scanned = scanValueRun(ahead, size);
        n = scanned.length;
        plus = scanned.plus;
    } else {
        while (n < size && isDigit(ahead[n])) ++n;
    }
    if (n > 0) {
        const std::string_view run(reinterpret_cast<const char*>(ahead), n);
        m_in->skip(n);
        if (m_poll.advance(n)) {
            m_cancelled = true;
            return out;
        }
        if (n < size && !plus && ahead[n] != '\r' && ahead[n] != '\n') {
            // A plain integer is decoded here already, so the decoder need not scan it again.
            if (value && scanned.plainInteger)
                m_quickValid = filledInteger(scanned.magnitude, scanned.digits, scanned.negative, m_ctx.format.suppress,
                                             m_ctx.number.totalDigits, m_quickValue);
            return run;
        }
        out.assign(run);
        if (plus) out.erase(std::remove(out.begin(), out.end(), '+'), out.end());
    }
    for (;;) {
        const int c = m_in->peek();
        if (belongs(c)) {
            if (next() == ByteReader::kEnd) return out;
            if (c != '+') out += char(c);
        } else if (c == '\r' && m_in->peek(1) == '\n') {
            const int after = m_in->peek(2);
            const bool nextWord = after == 'X' || after == 'Y' || after == 'I' || after == 'J';
            if (!belongs(after) && !(value && nextWord)) return out;
            if (next() == ByteReader::kEnd || next() == ByteReader::kEnd) return out;
            if (!belongs(after)) return out;
        } else if (c == '\n' && isDigit(m_in->peek(1))) {
            if (next() == ByteReader::kEnd) return out;
        } else if (c == '\n' && m_ctx.format.format == GerberFormat::RS274X &&
                   m_in->peek(1) != ByteReader::kEnd && m_in->peek(1) <= '9') {
            next();
            return out;
        } else {
            return out;
        }
    }
}

void GerberInterpreter::dWord()
{
    const std::string_view word = collectNumber(NumberKind::Digits);
    if (m_cancelled) return;
    if (m_state.interpolationMode == Interpolation::Comment) return;
    if (wordIs(word, "1") || wordIs(word, "01")) return operation(Operation::D01);
    if (wordIs(word, "2") || wordIs(word, "02")) return operation(Operation::D02);
    if (wordIs(word, "3") || wordIs(word, "03")) return operation(Operation::D03);
    if (word.empty()) return;
    // An aperture selection.
    m_state.selectionMove = SelectionMove::Pending;
    m_state.currentOperation = Operation::D02;
    const std::string written(word);
    const int dCode = strToInt(written);
    if (m_blocks.select(dCode)) return;  // a block aperture: the table has no row for it
    if (m_ctx.measuring) return;          // the board's size does not depend on the aperture
    if (selectAperture(dCode, written, m_ctx) == SelectOutcome::PageAbandoned) m_abandoned = true;
}

void GerberInterpreter::operation(Operation op)
{
    InterpreterState& s = m_state;
    s.previousOperation = s.currentOperation;
    s.currentOperation = op;
    if (!s.xSeen && !s.ySeen) {
        // A file whose first operation comes before any coordinate starts at the origin.
        decode('X', "0");
        decode('Y', "0");
        s.xSeen = s.ySeen = true;
    }
    if (s.interpolationMode == Interpolation::Linear && op == Operation::D01 &&
        (isArc(s.previousInterpolationMode) || s.previousOperation == Operation::D03)) {
        m_sink.returnPen(m_ctx.previousPoint);
    }
    s.blockWords = BlockWords::OperationOnly;
}

void GerberInterpreter::gWord()
{
    const std::string_view word = collectNumber(NumberKind::Digits);
    if (m_cancelled) return;
    InterpreterState& s = m_state;
    const bool full = !s.quarterArcs;
    auto setMode = [&](Interpolation mode) {
        s.previousInterpolationMode = s.interpolationMode;
        s.interpolationMode = mode;
    };
    // An RS-274X file says itself which arcs G02 and G03 draw: G74 quarter-circle, G75
    // full-circle, from the next block on (an arc mode in force changes with it). An
    // RS-274D file keeps the input format's setting.
    auto setArcs = [&](bool quarter) {
        if (m_ctx.format.format != GerberFormat::RS274X) return;
        s.quarterArcs = quarter;
        Interpolation& mode = s.interpolationMode;
        if (quarter && mode == Interpolation::ClockwiseCircle) mode = Interpolation::ClockwiseQuarter;
        else if (quarter && mode == Interpolation::CounterclockwiseCircle) mode = Interpolation::CounterclockwiseQuarter;
        else if (!quarter && mode == Interpolation::ClockwiseQuarter) mode = Interpolation::ClockwiseCircle;
        else if (!quarter && mode == Interpolation::CounterclockwiseQuarter) mode = Interpolation::CounterclockwiseCircle;
    };
    // "1" ... "4" stand for G01 ... G04; every other digit string is taken as it stands.
    if (wordIs(word, "1") || wordIs(word, "01")) setMode(Interpolation::Linear);
    else if (wordIs(word, "2") || wordIs(word, "02")) setMode(full ? Interpolation::ClockwiseCircle : Interpolation::ClockwiseQuarter);
    else if (wordIs(word, "3") || wordIs(word, "03"))
        setMode(full ? Interpolation::CounterclockwiseCircle : Interpolation::CounterclockwiseQuarter);
    else if (wordIs(word, "74")) setArcs(true);
    else if (wordIs(word, "75")) setArcs(false);
    else if (wordIs(word, "4") || wordIs(word, "04")) {
        setMode(Interpolation::Comment);
        for (;;) {  // the comment runs up to and including the next "*"
            const int c = next();
            if (c == ByteReader::kEnd || c == '*') break;
        }
    } else if (wordIs(word, "36")) {
        s.regionMode = RegionMode::On;
        m_sink.regionBegin();
    } else if (wordIs(word, "37")) {
        s.regionMode = RegionMode::Off;
        m_sink.regionEnd(s.polarity);
    } else if (word.size() == 2 && (word[0] == '7' || word[0] == '9')) {
        formatCode(word);
    }
}

void GerberInterpreter::decode(char letter, std::string_view text, const int* quick)
{
    CoordinateDecoder decoder(m_ctx.format, m_ctx.number, m_ctx.mapping);
    decoder.decode(letter, text, m_state.coords, m_ctx.arcIRaw, m_state.xInBlock, m_state.yInBlock, quick);
    if (letter == 'X') m_state.xInBlock = true;
    if (letter == 'Y') m_state.yInBlock = true;
}

void GerberInterpreter::coordinateWord(char letter)
{
    const std::string_view word = collectNumber(NumberKind::Value);
    if (m_cancelled) return;
    m_state.blockWords = BlockWords::Coordinates;
    if (letter == 'I' || letter == 'J') m_state.centreInBlock = true;
    if (letter == 'X') m_state.xSeen = true;
    if (letter == 'Y') m_state.ySeen = true;
    decode(letter, word, m_quickValid ? &m_quickValue : nullptr);
}

Stroke GerberInterpreter::stroke() const
{
    Stroke st;
    st.from = m_ctx.previousPoint;
    st.to = m_state.coords.currentPoint;
    st.polarity = m_state.polarity;
    return st;
}

// A D01 under the current interpolation mode; inside a comment nothing.
void GerberInterpreter::executeDraw(const Stroke& st)
{
    InterpreterState& s = m_state;
    const bool inRegion = s.regionMode == RegionMode::On;
    // A block of a circular mode without I and J (a writer leaving G02/G03 in force) is a
    // straight stroke, as every viewer draws it.
    if (s.interpolationMode == Interpolation::Linear || (isArc(s.interpolationMode) && !s.centreInBlock)) {
        if (inRegion) m_sink.contourLine(st);
        else m_sink.line(st, m_ctx.aperture);
        return;
    }
    if (!isArc(s.interpolationMode)) return;
    CoordinateState& k = s.coords;
    ArcWords words;
    words.mode = s.interpolationMode;
    words.previousMode = s.previousInterpolationMode;
    words.offsetI = k.arcOffsetI;
    words.offsetJ = k.arcOffsetJ;
    words.rawI = k.rawI;
    words.rawJ = k.rawJ;
    words.rawIUnits = k.rawIUnits;
    words.fromXUnits = k.previousXUnits;
    words.fromYUnits = k.previousYUnits;
    words.toXUnits = k.currentXUnits;
    words.toYUnits = k.currentYUnits;
    words.memory = s.arcMemory;
    if (inRegion) {
        m_sink.contourArc(st, m_ctx.aperture, words);
    } else {
        const ArcResult r = m_sink.arc(st, m_ctx.aperture, words);
        s.arcMemory = r.memory;
        if (r.rawIMadePositive) {
            k.rawI = std::fabs(k.rawI);
            k.rawIUnits = std::fabs(k.rawIUnits);
        }
    }
    // The offsets belong to the arc they were written for.
    k.arcOffsetI = 0;
    k.arcOffsetJ = 0;
    k.arcIMm = 0;
    k.arcJMm = 0;
}

void GerberInterpreter::keepSnapPoints()
{
    const InterpreterState& s = m_state;
    if (!m_blocks.drawnInPlace()) return;
    const CoordinateState& k = s.coords;
    SnapPoints& snaps = *m_ctx.snaps;
    const double x = k.currentXMm, y = k.currentYMm;
    const bool inRegion = s.regionMode == RegionMode::On;
    switch (s.currentOperation) {
    case Operation::D03: snaps.add(SnapKind::Flash, x, y); break;
    case Operation::D02:
        if (inRegion) snaps.add(SnapKind::Vertex, x, y);
        break;
    case Operation::D01: {
        if (s.interpolationMode == Interpolation::Comment) break;
        const SnapKind end = inRegion ? SnapKind::Vertex : SnapKind::LineEnd;
        snaps.add(end, m_fromXMm, m_fromYMm);
        snaps.add(end, x, y);
        if (!isArc(s.interpolationMode) || !s.centreInBlock) break;
        // The centre: the start moved by I and J; in quarter-circle mode I and J are
        // distances, and the centre is the one of the four equally far from both ends.
        double cx = m_fromXMm + k.arcIMm, cy = m_fromYMm + k.arcJMm;
        if (isQuarterArc(s.interpolationMode)) {
            double best = -1;
            for (const double sx : {1.0, -1.0})
                for (const double sy : {1.0, -1.0}) {
                    const double px = m_fromXMm + sx * std::fabs(k.arcIMm);
                    const double py = m_fromYMm + sy * std::fabs(k.arcJMm);
                    const double miss = std::fabs(std::hypot(px - m_fromXMm, py - m_fromYMm) - std::hypot(px - x, py - y));
                    if (best < 0 || miss < best) {
                        best = miss;
                        cx = px;
                        cy = py;
                    }
                }
        }
        snaps.add(SnapKind::ArcCentre, cx, cy);
        break;
    }
    case Operation::None: break;
    }
}

void GerberInterpreter::executeOperation()
{
    const Stroke st = stroke();
    const bool inRegion = m_state.regionMode == RegionMode::On;
    switch (m_state.currentOperation) {
    case Operation::D03: m_sink.flash(st, m_ctx.aperture); break;
    case Operation::D01: executeDraw(st); break;
    case Operation::D02:
        if (inRegion) m_sink.contourStart(st);
        else m_sink.move(st);
        break;
    case Operation::None: break;
    }
}

void GerberInterpreter::endOfBlock()
{
    InterpreterState& s = m_state;
    if (s.blockWords == BlockWords::None) {
        if (s.interpolationMode == Interpolation::Comment) s.interpolationMode = Interpolation::Linear;
        return;
    }
    const bool operationOnly = s.blockWords == BlockWords::OperationOnly;
    if (s.selectionMove == SelectionMove::Pending && s.currentOperation == Operation::D03 && !operationOnly) {
        // The first coordinates after a selection and an explicit D03 only move.
        m_sink.movePen(s.coords.currentPoint);
        s.selectionMove = SelectionMove::None;
    } else {
        if (m_ctx.snaps) keepSnapPoints();
        executeOperation();
        m_ctx.previousPoint = s.coords.currentPoint;
        m_fromXMm = s.coords.currentXMm;
        m_fromYMm = s.coords.currentYMm;
    }
    if (!operationOnly) s.selectionMove = SelectionMove::None;
    s.blockWords = BlockWords::None;
    s.xInBlock = s.yInBlock = s.centreInBlock = false;
}

}  // namespace perlido
