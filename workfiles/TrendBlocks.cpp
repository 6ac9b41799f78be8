/*
 * Writes, reads and checks blocks of interval records, and decides which records the trend dialog
 * adds. Records are bare integers, so the end marker is recognised only where a model code would
 * stand, and the writer and the reader must keep the same field order. TrendTiling carries the
 * start of the next separation interval from call to call: the series length is set first,
 * addInterval appends records, and close ends the block.
 */
#include "workfiles/TrendBlocks.h"

#include "common/NumberFormat.h"
#include "common/TextFiles.h"
#include "common/TokenReader.h"
#include "workfiles/AnalysisState.h"
#include "workfiles/DataImport.h"

#include <algorithm>
#include <optional>

namespace veltrana {

TrendRecord makeTrendRecord(bool doubleTrend, std::int32_t analysisFrom, std::int32_t analysisTo,
                            std::int32_t separationFrom, std::int32_t separationTo) {
    TrendRecord r;
    r.modelCode = doubleTrend ? kTrendDouble : kTrendSingle;
    r.analysisLength = analysisTo - analysisFrom + 1;
    r.analysisFrom = analysisFrom;
    r.analysisTo = analysisTo;
    r.separationLength = separationTo - separationFrom + 1;
    r.separationFrom = separationFrom;
    r.separationTo = separationTo;
    return r;
}

std::string formatTrendRecord(const TrendRecord& r) {
    std::string s;
    for (std::int32_t v : {r.modelCode, r.analysisLength, r.analysisFrom, r.analysisTo, r.separationLength,
                           r.separationFrom, r.separationTo}) {
        s += formatInt(v);
        s += '\n';
    }
    return s;
}

bool appendTrendRecord(const TrendRecord& record) {
    return appendToFile(files::kTrendBlocks, formatTrendRecord(record));
}

bool appendTrendBlockEnd() {
    return appendToFile(files::kTrendBlocks, formatInt(kTrendBlockEnd) + "\n");
}

namespace {

// Reads the next block from the reader's position; found is false at the end of file.
TrendBlock readNextBlock(TokenReader& in) {
    TrendBlock block;
    while (true) {
        std::optional<int> code = in.readInt();
        if (!code) return block;
        block.found = true;
        if (*code == kTrendBlockEnd) {
            block.complete = true;
            return block;
        }
        TrendRecord r;
        r.modelCode = *code;
        // The six values come in the order formatTrendRecord writes them. One equal to the marker
        // is plain data here. A record cut short is dropped, and the block stays incomplete.
        for (std::int32_t* field : {&r.analysisLength, &r.analysisFrom, &r.analysisTo, &r.separationLength,
                                    &r.separationFrom, &r.separationTo}) {
            if (!in.readInto(*field)) {
                block.incompleteRecord = true;
                return block;
            }
        }
        block.records.push_back(r);
    }
}

} // namespace

TrendBlock readTrendBlock(const std::string& path, int step) {
    if (step < 1) return {};
    TokenReader in(path);
    for (int k = 1; k < step; ++k) {
        // A block without its marker leaves no known start for the next one, so nothing is found
        // rather than a wrong block.
        if (!readNextBlock(in).complete) return {};
    }
    return readNextBlock(in);
}

TrendBlock readTrendBlock(int step) {
    return readTrendBlock(files::kTrendBlocks, step);
}

std::vector<TrendBlock> readTrendBlocks(const std::string& path) {
    TokenReader in(path);
    return readTrendBlocks(in);
}

std::vector<TrendBlock> readTrendBlocks(TokenReader& in) {
    std::vector<TrendBlock> blocks;
    while (true) {
        TrendBlock b = readNextBlock(in);
        if (!b.found) break;
        const bool complete = b.complete;
        blocks.push_back(std::move(b));
        if (!complete) break;
    }
    return blocks;
}

// Adds to *records without zeroing it, so the caller must pass a valid pointer to a count already
// started. The count is meaningful only when no fault comes back.
MemberCheck checkTrendBlocksText(const std::string& text, int steps, int* records) {
    const std::vector<std::string> tokens = splitTokens(text);
    MemberCheck check;
    std::size_t at = 0;
    auto badValue = [&](MemberFault fault, std::size_t position) {
        check.fault = fault;
        check.position = static_cast<int>(position) + 1;
        check.token = tokens[position];
        return false;
    };
    // False means one of two things: the tokens ran out, with no fault set, or a token is not an
    // integer, with the fault set. The checks after the inner loop tell them apart.
    auto next = [&](int& value) {
        if (at >= tokens.size()) return false;
        if (integerToken(tokens[at]) != TokenKind::Number) return badValue(MemberFault::NotANumber, at);
        value = tokenInt(tokens[at++]);
        return true;
    };
    int complete = 0;
    for (int block = 0; block < steps; ++block) {
        while (true) {
            int code = 0;
            if (!next(code)) break;
            if (code == kTrendBlockEnd) {
                ++complete;
                break;
            }
            if (code != kTrendSingle && code != kTrendDouble) {
                badValue(MemberFault::BadRecord, at - 1);
                break;
            }
            int field = 0;
            // The break leaves only this field loop. The next read of a code then fails at the
            // same place, and that ends the block.
            for (int k = 0; k < 6; ++k)
                if (!next(field)) break;
            ++*records;
        }
        if (check.fault != MemberFault::None) return check;
        // Each pass must add one marker. With steps 2 and a text that ends after one block, the
        // second pass sees complete at 1 instead of 2 and reports 2 expected, 1 found.
        if (complete != block + 1) {
            check.fault = MemberFault::TooFewBlocks;
            check.expected = steps;
            check.found = complete;
            return check;
        }
    }
    return check;
}

void TrendTiling::restart() {
    m_nextSeparationStart = 1;
    m_closedByButton = 0;
    rereadSeriesLength();
}

void TrendTiling::rereadSeriesLength() {
    if (m_memory) return;
    readSeriesLength(m_seriesLength);
}

void TrendTiling::keepInMemory(std::vector<TrendRecord>* records, std::int32_t seriesLength) {
    m_memory = records;
    m_seriesLength = seriesLength;
}

bool TrendTiling::append(const TrendRecord& record) {
    if (!m_memory) return appendTrendRecord(record);
    m_memory->push_back(record);
    return true;
}

TrendRecord TrendTiling::take(const TrendDialogInput& input) {
    const std::int32_t separationFrom = m_nextSeparationStart;
    m_nextSeparationStart = input.separationTo;
    return makeTrendRecord(input.doubleTrend, input.analysisFrom, input.analysisTo, separationFrom,
                           input.separationTo);
}

TrendTiling::AddResult TrendTiling::addInterval(const TrendDialogInput& input, bool* written) {
    if (written) *written = true;
    const TrendRecord r = take(input);
    if (r.separationFrom >= m_seriesLength) {
        // take has just moved the start to input.separationTo, which may differ from the series
        // length, so it is this flag that keeps close from appending one more record.
        m_closedByButton = 1;
        return AddResult::CloseDialog;
    }
    const bool ok = append(r);
    if (written) *written = ok;
    // With 100 values, an interval ending at 40 puts the next start at 41. One ending at 100
    // leaves it at 100, which the next press takes as the end.
    m_nextSeparationStart = std::min(r.separationTo + 1, m_seriesLength);
    return AddResult::Appended;
}

bool TrendTiling::close(const TrendDialogInput& input) {
    const TrendRecord r = take(input);
    bool ok = true;
    if (m_closedByButton == 0 && r.separationFrom != m_seriesLength) ok = append(r);
    if (m_memory) return ok;
    // The marker is tried even when the record failed, so the call stands before ok.
    return appendTrendBlockEnd() && ok;
}

} // namespace veltrana
