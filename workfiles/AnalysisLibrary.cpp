#include "workfiles/AnalysisLibrary.h"

#include "common/TextFiles.h"
#include "common/TokenReader.h"
#include "workfiles/ArimaRecord.h"
#include "workfiles/TrendBlocks.h"

#include <algorithm>
#include <cerrno>
#include <charconv>

namespace veltrana {
namespace {

// The order in which a save writes, and a delete removes, the members.
constexpr const char* kSaveOrder[] = {".fln", ".fll", ".arm", ".tre", ".par",
                                      ".pex", ".dat", ".ana", ".sea", ".fit", ".imp"};
// Members that are new beside the designed eight: a save without the working file
// removes an older copy's member, so the name does not reopen with a stale part.
constexpr const char* kNewMembers[] = {".sea", ".fit", ".imp"};

const char* workingFileOf(const std::string& extension) {
    for (const AnalysisMember& m : kAnalysisMembers)
        if (extension == m.extension) return m.workingFile;
    return nullptr;
}

int toInt(const std::string& token) {
    std::string_view t = token;
    if (t.size() > 1 && t[0] == '+') t.remove_prefix(1);
    int value = 0;
    std::from_chars(t.data(), t.data() + t.size(), value);
    return value;
}

// The member checks: each reads one member and notes the first fault.
class MemberChecker {
  public:
    explicit MemberChecker(const std::string& name) : m_name(name) {}

    MemberCheck run() {
        if (!checkNames() || !checkLength() || !checkData() || !checkSteps()) return m_check;
        if (m_arima && (!checkArimaRecord() || !checkArimaParameters())) return m_check;
        if (m_trendSteps > 0 && (!checkTrendBlocks() || !checkTrendParameters())) return m_check;
        return m_check;
    }

  private:
    bool fault(MemberFault f, const std::string& file) {
        m_check.fault = f;
        m_check.file = file;
        return false;
    }
    bool valueFault(MemberFault f, const std::string& file, int position, const std::string& token) {
        m_check.position = position;
        m_check.token = token;
        return fault(f, file);
    }
    bool countFault(MemberFault f, const std::string& file, long long expected, long long found) {
        m_check.expected = expected;
        m_check.found = found;
        return fault(f, file);
    }
    // Reads the member into m_text.
    bool read(const std::string& extension) {
        m_file = m_name + extension;
        int error = 0;
        std::optional<std::string> text = readWholeFileChecked(m_file, &error);
        if (!text) {
            m_check.error = error;
            return fault(error == ENOENT ? MemberFault::Missing : MemberFault::Unreadable, m_file);
        }
        m_text = std::move(*text);
        return true;
    }
    // `count` values of the member from its start: numbers of the kind asked.
    bool numbers(const std::vector<std::string>& tokens, std::size_t count, bool integers) {
        for (std::size_t k = 0; k < count; ++k) {
            if (k >= tokens.size())
                return countFault(k == 0 ? MemberFault::Empty : MemberFault::TooFewValues, m_file,
                                  static_cast<long long>(count), static_cast<long long>(k));
            const TokenKind kind = integers ? integerToken(tokens[k]) : realToken(tokens[k]);
            if (kind != TokenKind::Number)
                return valueFault(kind == TokenKind::OutOfRange ? MemberFault::OutOfRange
                                                                : MemberFault::NotANumber,
                                  m_file, static_cast<int>(k) + 1, tokens[k]);
        }
        return true;
    }

    bool checkNames() {
        if (!read(".fln")) return false;
        const std::vector<std::string> lines = splitLines(m_text);
        if (lines.empty() || lines.front().empty()) return fault(MemberFault::Empty, m_file);
        const std::string& data = lines.front();
        int error = 0;
        if (!readWholeFileChecked(data, &error)) {
            m_check.error = error;
            return fault(MemberFault::DataFileMissing, data);
        }
        return true;
    }

    bool checkLength() {
        if (!read(".fll")) return false;
        const std::vector<std::string> tokens = splitTokens(m_text);
        if (!numbers(tokens, 1, true)) return false;
        m_length = toInt(tokens.front());
        if (m_length < 1 || m_length > kMaxSeriesLength)
            return countFault(MemberFault::BadLength, m_file, 0, m_length);
        return true;
    }

    bool checkData() {
        return read(".dat") && numbers(splitTokens(m_text), static_cast<std::size_t>(m_length), false);
    }

    bool checkSteps() {
        if (!read(".ana")) return false;
        const std::vector<std::string> lines = splitLines(m_text);
        if (lines.empty()) return fault(MemberFault::Empty, m_file);
        if (lines.size() > static_cast<std::size_t>(kMaxPlanSteps))
            return countFault(MemberFault::TooManySteps, m_file, kMaxPlanSteps,
                              static_cast<long long>(lines.size()));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::vector<std::string> tokens = splitTokens(lines[i]);
            const bool last = i + 1 == lines.size();
            const bool one = tokens.size() == 1 && integerToken(tokens.front()) == TokenKind::Number;
            const int code = one ? toInt(tokens.front()) : 0;
            // Trend steps, then at most one ARIMA step, which closes the plan.
            if (!(code == kMethodTrend || (code == kMethodArima && last)))
                return valueFault(MemberFault::BadStep, m_file, static_cast<int>(i) + 1, lines[i]);
            if (code == kMethodTrend) ++m_trendSteps;
            if (code == kMethodArima) m_arima = true;
        }
        return true;
    }

    bool checkArimaRecord() {
        if (!read(".arm")) return false;
        const std::vector<std::string> tokens = splitTokens(m_text);
        constexpr int kFields = 11;
        // Fields 6, 7, 8 and 10 are reals, the others integers.
        for (int k = 0; k < kFields; ++k) {
            const bool real = k == 5 || k == 6 || k == 7 || k == 9;
            if (static_cast<std::size_t>(k) >= tokens.size())
                return countFault(k == 0 ? MemberFault::Empty : MemberFault::TooFewValues, m_file, kFields,
                                  k);
            const TokenKind kind = real ? realToken(tokens[static_cast<std::size_t>(k)])
                                        : integerToken(tokens[static_cast<std::size_t>(k)]);
            if (kind != TokenKind::Number)
                return valueFault(kind == TokenKind::OutOfRange ? MemberFault::OutOfRange
                                                                : MemberFault::NotANumber,
                                  m_file, k + 1, tokens[static_cast<std::size_t>(k)]);
        }
        const int d = toInt(tokens[1]);
        m_p = toInt(tokens[3]);
        m_q = toInt(tokens[4]);
        if (d < 0 || d > kMaxDifferencing) return valueFault(MemberFault::BadRecord, m_file, 2, tokens[1]);
        if (m_p < 0 || m_p > kMaxArimaOrder) return valueFault(MemberFault::BadRecord, m_file, 4, tokens[3]);
        if (m_q < 0 || m_q > kMaxArimaOrder) return valueFault(MemberFault::BadRecord, m_file, 5, tokens[4]);
        return true;
    }

    bool checkArimaParameters() {
        return read(".par") && numbers(splitTokens(m_text), static_cast<std::size_t>(m_p + m_q + 1), false);
    }

    bool checkTrendBlocks() {
        if (!read(".tre")) return false;
        const std::vector<std::string> tokens = splitTokens(m_text);
        std::size_t at = 0;
        auto next = [&](int& value) {
            if (at >= tokens.size()) return false;
            if (integerToken(tokens[at]) != TokenKind::Number)
                return valueFault(MemberFault::NotANumber, m_file, static_cast<int>(at) + 1, tokens[at]);
            value = toInt(tokens[at++]);
            return true;
        };
        for (int block = 0; block < m_trendSteps; ++block) {
            while (true) {
                int code = 0;
                if (!next(code)) break;
                if (code == kTrendBlockEnd) {
                    ++m_completeBlocks;
                    break;
                }
                if (code != kTrendSingle && code != kTrendDouble)
                    return valueFault(MemberFault::BadRecord, m_file, static_cast<int>(at), tokens[at - 1]);
                int field = 0;
                for (int k = 0; k < 6; ++k)
                    if (!next(field)) break;
                ++m_records;
            }
            if (m_check.fault != MemberFault::None) return false;
            if (m_completeBlocks != block + 1)
                return countFault(MemberFault::TooFewBlocks, m_file, m_trendSteps, m_completeBlocks);
        }
        return true;
    }

    bool checkTrendParameters() {
        return read(".pex") && numbers(splitTokens(m_text), static_cast<std::size_t>(2 * m_records), false);
    }

    std::string m_name;
    MemberCheck m_check;
    std::string m_file;
    std::string m_text;
    int m_length = 0;
    int m_trendSteps = 0;
    bool m_arima = false;
    int m_p = 0;
    int m_q = 0;
    int m_completeBlocks = 0;
    int m_records = 0;
};

// Decodes one UTF-8 character at text[i], advancing i; nullopt for a malformed one
// (stray continuation byte, overlong form, surrogate, beyond U+10FFFF, cut short).
std::optional<char32_t> nextCodePoint(const std::string& text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    int extra = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (i + static_cast<size_t>(extra) >= text.size()) return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
        const unsigned char c = byte(i + static_cast<size_t>(k));
        if ((c & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (c & 0x3F);
    }
    constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

std::string lineCopy(const std::string& path) {
    return joinLinesCrLf(readLines(path));
}

void setFault(FileFault* target, const FileFault& fault) {
    if (target) *target = fault;
}

} // namespace

MemberCheck checkSavedAnalysis(const std::string& name) {
    return MemberChecker(name).run();
}

NameCheck checkAnalysisName(const std::string& name) {
    if (name.empty()) return NameCheck::Empty;
    if (name == "." || name == "..") return NameCheck::DotName;
    int characters = 0;
    bool separator = false;
    for (size_t i = 0; i < name.size();) {
        const std::optional<char32_t> cp = nextCodePoint(name, i);
        if (!cp || *cp < 0x20 || (*cp >= 0x7F && *cp <= 0x9F)) return NameCheck::ControlCharacter;
        if (*cp == U'/' || *cp == U'\\') separator = true;
        ++characters;
    }
    if (separator) return NameCheck::Separator;
    if (characters > kMaxAnalysisNameLength) return NameCheck::TooLong;
    return NameCheck::Valid;
}

AnalysisList readAnalysisList() {
    AnalysisList list;
    int error = 0;
    const std::optional<std::string> text = readWholeFileChecked(files::kAnalysisList, &error);
    if (!text) {
        if (error != ENOENT) {
            list.readable = false;
            list.fault = {files::kAnalysisList, error};
        }
        return list;
    }
    list.names = splitLines(*text);
    return list;
}

bool analysisListed(const std::string& name) {
    const AnalysisList list = readAnalysisList();
    return std::find(list.names.begin(), list.names.end(), name) != list.names.end();
}

WriteStatus writeAnalysisSet(const std::string& name, bool addToList, FileFault* fault) {
    FileBatch batch;
    for (const char* extension : kSaveOrder) {
        const char* working = workingFileOf(extension);
        if (working && fileExists(working) && !batch.stage(name + extension, lineCopy(working))) {
            setFault(fault, batch.fault());
            return WriteStatus::WriteFailed;
        }
        if (working && !fileExists(working) &&
            std::find(std::begin(kNewMembers), std::end(kNewMembers), std::string(extension)) !=
                std::end(kNewMembers))
            batch.remove(name + extension);
    }
    if (addToList) {
        const char* list = files::kAnalysisList;
        // An unreadable list must not be replaced by one holding only the new name.
        int error = 0;
        std::optional<std::string> content = readWholeFileChecked(list, &error);
        if (!content && error != ENOENT) {
            setFault(fault, {list, error});
            return WriteStatus::WriteFailed;
        }
        std::string text = content.value_or(std::string());
        if (!text.empty() && text.back() != '\n' && text.back() != '\r') text += "\r\n";
        text += name + "\r\n";
        if (!batch.stage(list, text)) {
            setFault(fault, batch.fault());
            return WriteStatus::WriteFailed;
        }
    }
    if (batch.commit()) return WriteStatus::Written;
    setFault(fault, batch.fault());
    return WriteStatus::WriteFailed;
}

SaveClickResult saveClick(std::int32_t& saveState, const std::string& name) {
    SaveClickResult result;
    if (name.empty()) {
        saveState = kSaveAsked;
        result.outcome = SaveClickOutcome::EmptyName;
        return result;
    }
    result.nameCheck = checkAnalysisName(name);
    if (result.nameCheck != NameCheck::Valid) {
        result.outcome = SaveClickOutcome::RefusedName;
        return result;
    }
    const AnalysisList list = readAnalysisList();
    if (!list.readable) {
        result.outcome = SaveClickOutcome::WriteFailed;
        result.fault = list.fault;
        return result;
    }
    if (std::find(list.names.begin(), list.names.end(), name) != list.names.end()) {
        if (saveState == kSaveAsked)
            saveState = kSaveConfirmed;
        else if (saveState == kSaveIdle)
            saveState = kSaveAsked;
    }
    if (saveState == kSaveAsked) {
        result.outcome = SaveClickOutcome::AskOverwrite;
        return result;
    }
    const bool newName = saveState == kSaveIdle;
    result.outcome = writeAnalysisSet(name, newName, &result.fault) == WriteStatus::Written
                         ? SaveClickOutcome::Saved
                         : SaveClickOutcome::WriteFailed;
    return result;
}

bool saveAllowed(const AnalysisState& state) {
    return state.resultsReady == 1;
}

OpenResult openAnalysis(AnalysisState& state, const std::optional<std::string>& selected) {
    OpenResult result;
    if (!selected) return result;
    const std::string& name = *selected;
    result.name = name;
    result.nameCheck = checkAnalysisName(name);
    if (result.nameCheck != NameCheck::Valid) {
        result.status = OpenStatus::RefusedName;
        return result;
    }

    // Every check before the first change.
    result.check = checkSavedAnalysis(name);
    if (result.check.fault != MemberFault::None) {
        result.status = OpenStatus::Damaged;
        return result;
    }
    const std::string dataFile = splitLines(readWholeFile(name + ".fln")).front();

    // A save leaves the members of an older analysis of the name that the new one has
    // no working file for; the forecast would apply such an ARIMA or trend to this plan.
    const std::string anaText = readWholeFile(name + ".ana");
    const bool trends = anaText.find(std::to_string(kMethodTrend)) != std::string::npos;
    const bool arima = anaText.find(std::to_string(kMethodArima)) != std::string::npos;
    const auto needed = [&](const std::string& extension) {
        if (extension == ".tre" || extension == ".pex") return trends;
        if (extension == ".arm" || extension == ".par" || extension == ".fit") return arima;
        return true;
    };

    // The working files of absent (or unneeded) members go, as resetPlan would delete them.
    FileBatch batch;
    for (const AnalysisMember& m : kAnalysisMembers) {
        const std::string member = name + m.extension;
        if (!fileExists(member) || !needed(m.extension)) {
            batch.remove(m.workingFile);
            continue;
        }
        int error = 0;
        const std::optional<std::string> text = readWholeFileChecked(member, &error);
        if (!text) {
            result.status = OpenStatus::Damaged;
            result.check.fault = MemberFault::Unreadable;
            result.check.file = member;
            result.check.error = error;
            return result;
        }
        if (!batch.stage(m.workingFile, joinLinesCrLf(splitLines(*text)))) {
            result.status = OpenStatus::WriteFailed;
            result.fault = batch.fault();
            return result;
        }
    }
    if (!batch.commit()) {
        result.status = OpenStatus::WriteFailed;
        result.fault = batch.fault();
        return result;
    }
    resetPlanFlags(state);

    state.resultsReady = 1;
    state.alreadyAnalysed = 1;
    state.importedFileName = dataFile;
    state.currentDataFile = dataFile;
    TokenReader(name + ".fll").readInto(state.seriesLength);

    const std::string ana = name + ".ana";
    const int steps = static_cast<int>(readLines(ana).size());
    TokenReader codes(ana);
    for (state.stepCursor = 1; state.stepCursor <= steps; ++state.stepCursor) {
        codes.readInto(state.methodCode);
        appendPlanStep(state);
        result.planCodes.push_back(state.methodCode);
    }
    state.stepCursor = steps;

    result.status = OpenStatus::Opened;
    result.dataFile = dataFile;
    return result;
}

DeleteResult deleteAnalysis(const std::vector<std::string>& listItems, int selectedIndex) {
    DeleteResult result;
    if (selectedIndex < 0 || selectedIndex >= static_cast<int>(listItems.size())) return result;
    const std::string name = listItems[static_cast<size_t>(selectedIndex)];
    std::vector<std::string> remaining;
    for (const std::string& item : listItems)
        if (item != name) remaining.push_back(item);
    FileBatch batch;
    bool staged = batch.stage(files::kAnalysisList, joinLinesCrLf(remaining));
    if (staged && checkAnalysisName(name) == NameCheck::Valid)
        for (const char* extension : kSaveOrder)
            batch.remove(name + extension);
    if (!staged || !batch.commit()) {
        result.status = DeleteStatus::WriteFailed;
        result.fault = batch.fault();
        return result;
    }
    result.remaining = std::move(remaining);
    result.status = DeleteStatus::Deleted;
    return result;
}

} // namespace veltrana
