// Helpers of the Qt tests: running a tool, reading what pdfinfo says about a PDF, A4 pages
// and PNG output printers.
#pragma once

#include "platform/PageGeometry.h"
#include "platform/qt/OutputPrinters.h"

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace perlido::test {

// Runs a shell command and returns its standard output.
inline std::string runCommand(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

inline std::string quoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct PdfFacts {
    int pages = 0;
    std::string title;
    std::vector<std::pair<double, double>> pageSizes;  // points, as pdfinfo reports them
};

inline PdfFacts pdfFacts(const std::string& path)
{
    PdfFacts facts;
    std::istringstream in(runCommand("pdfinfo -f 1 -l 999 " + quoted(path) + " 2>/dev/null"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Pages:", 0) == 0) facts.pages = std::stoi(line.substr(6));
        if (line.rfind("Title:", 0) == 0) {
            const auto start = line.find_first_not_of(' ', 6);
            facts.title = start == std::string::npos ? "" : line.substr(start);
        }
        const auto at = line.find(" size:");
        double w, h;
        if (line.rfind("Page ", 0) == 0 && at != std::string::npos &&
            std::sscanf(line.c_str() + at + 6, " %lf x %lf", &w, &h) == 2)
            facts.pageSizes.emplace_back(w, h);
    }
    return facts;
}

// A4 in points.
inline constexpr double kA4WidthPt = 595.276;
inline constexpr double kA4HeightPt = 841.89;

// An A4 page at dpi.
inline PageGeometry a4(int dpi)
{
    PageGeometry g;
    g.paper = *findPaper("A4");
    g.dpi = dpi;
    return g;
}

// A printer of PNG pages into folder at dpi.
inline std::unique_ptr<OutputPrinter> pngPrinter(const std::string& folder, int dpi = 600)
{
    OutputRequest request;
    request.kind = OutputKind::Png;
    request.target = folder;
    request.dpi = dpi;
    return makeOutputPrinter(request);
}

}  // namespace perlido::test
