#pragma once
// The data-file import cases of tests/data/import/cases.tsv: a file, the reader's
// options and the values or refusal expected, for the reader, runner and window tests.
#include "workfiles/TableReader.h"
#include "support/TempDir.h" // IWYU: dataFile

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace veltrana::test {

struct ImportCase {
    std::string file;    // in tests/data/import
    std::string options; // as written: "column=b;fill"
    TableOptions table;
    bool refused = false;
    std::string fault;                       // refuse: the fault's name
    long count = 0;                          // values: how many
    std::map<std::string, std::string> keys; // first=, last=, line=, token=, ...
    std::string label() const { return file + (options.empty() ? "" : " [" + options + "]"); }
};

inline const char* faultName(TableFault f) {
    switch (f) {
    case TableFault::Unreadable: return "Unreadable";
    case TableFault::Utf16: return "Utf16";
    case TableFault::NotANumber: return "NotANumber";
    case TableFault::OutOfRange: return "OutOfRange";
    case TableFault::MissingInside: return "MissingInside";
    case TableFault::TooManyValues: return "TooManyValues";
    case TableFault::NoValues: return "NoValues";
    case TableFault::SeveralColumns: return "SeveralColumns";
    case TableFault::NoSuchColumn: return "NoSuchColumn";
    case TableFault::ShortRow: return "ShortRow";
    case TableFault::UnclosedQuote: return "UnclosedQuote";
    case TableFault::BadDate: return "BadDate";
    case TableFault::AmbiguousDates: return "AmbiguousDates";
    case TableFault::IrregularDates: return "IrregularDates";
    case TableFault::DuplicateDate: return "DuplicateDate";
    case TableFault::DatesBackwards: return "DatesBackwards";
    case TableFault::LongLine: return "LongLine";
    }
    return "?";
}

inline std::string importCasePath(const std::string& file) {
    return std::string(VELTRANA_TEST_DATA) + "/import/" + file;
}

inline std::vector<ImportCase> importCases() {
    std::vector<ImportCase> cases;
    std::ifstream in(importCasePath("cases.tsv"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        ImportCase c;
        std::istringstream cols(line);
        std::string expect;
        std::getline(cols, c.file, '\t');
        std::getline(cols, c.options, '\t');
        std::getline(cols, expect);
        std::istringstream opts(c.options);
        for (std::string o; std::getline(opts, o, ';');) {
            if (o == "comma") c.table.decimal = DecimalMark::Comma;
            else if (o == "fill") c.table.fill = MissingFill::Linear;
            else if (o == "dmy") c.table.dateOrder = DateOrder::DayFirst;
            else if (o == "mdy") c.table.dateOrder = DateOrder::MonthFirst;
            else if (o.rfind("last=", 0) == 0) c.table.lastValues = std::stoi(o.substr(5));
            else if (o.rfind("column=", 0) == 0) {
                const std::string v = o.substr(7);
                if (v.find_first_not_of("0123456789") == std::string::npos) c.table.column.number = std::stoi(v);
                else c.table.column.name = v;
            }
        }
        // "refuse FAULT k=v ..." or "values N k=v ..."; a value runs to the next " k=".
        std::istringstream words(expect);
        std::string kind;
        words >> kind;
        c.refused = kind == "refuse";
        if (c.refused) words >> c.fault;
        else words >> c.count;
        std::string rest;
        std::getline(words, rest);
        std::size_t pos = 0;
        while ((pos = rest.find('=', pos)) != std::string::npos) {
            const std::size_t keyStart = rest.rfind(' ', pos) + 1;
            std::size_t next = rest.find('=', pos + 1);
            std::size_t end = next == std::string::npos ? rest.size() : rest.rfind(' ', next);
            c.keys[rest.substr(keyStart, pos - keyStart)] = rest.substr(pos + 1, end - pos - 1);
            pos = end;
        }
        cases.push_back(c);
    }
    return cases;
}

} // namespace veltrana::test
