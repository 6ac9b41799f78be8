#include "workfiles/AnalysisLibrary.h"

#include "workfiles/ClosingStep.h"

#include "common/TextFiles.h"
#include "common/TokenReader.h"
#include "workfiles/ArimaRecord.h"
#include "workfiles/FitMode.h"
#include "workfiles/SeasonalPart.h"
#include "workfiles/TrendBlocks.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <map>
#include <sys/stat.h>

namespace veltrana {
namespace {

const char* workingFileOf(const std::string& extension) {
    for (const AnalysisMember& m : kAnalysisMembers)
        if (extension == m.extension) return m.workingFile;
    return nullptr;
}

// The order in which a save writes, and a delete removes, the members.
constexpr const char* kSaveOrder[] = {".fln", ".fll", ".arm", ".tre", ".par", ".pex",
                                      ".dat", ".ana", ".sea", ".fit", ".imp", ".cls", kChecksumMember};
// Members beyond the eight: a save without the working file
// removes a member left by a copy that knows only the eight, so the name does not reopen with a stale part.
constexpr const char* kNewMembers[] = {".sea", ".fit", ".imp", ".cls"};

// ---- The checksum member ----
// "veltrana-checksums 1", then one line per member the save wrote: its extension, its
// length in bytes and the CRC-32 of its bytes in 8 hex digits, CR LF after each line.
constexpr std::string_view kChecksumHeader = "veltrana-checksums 1";

std::string checksumLine(const std::string& extension, const std::string& content) {
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(crc32(content)));
    return extension + " " + std::to_string(content.size()) + " " + crc + "\r\n";
}

struct MemberSum {
    std::size_t length = 0;
    std::uint32_t crc = 0;
};

// The sums by extension; nothing when the text is not a checksum member.
std::optional<std::map<std::string, MemberSum>> parseChecksums(const std::string& text) {
    const std::vector<std::string> lines = splitLines(text);
    if (lines.empty() || lines.front() != kChecksumHeader) return std::nullopt;
    std::map<std::string, MemberSum> sums;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> t = splitTokens(lines[i]);
        if (t.size() != 3 || !workingFileOf(t[0]) || t[2].size() != 8) return std::nullopt;
        MemberSum sum;
        const auto l = std::from_chars(t[1].data(), t[1].data() + t[1].size(), sum.length);
        const auto c = std::from_chars(t[2].data(), t[2].data() + t[2].size(), sum.crc, 16);
        if (l.ec != std::errc() || l.ptr != t[1].data() + t[1].size() || c.ec != std::errc() ||
            c.ptr != t[2].data() + t[2].size() || !sums.emplace(t[0], sum).second)
            return std::nullopt;
    }
    return sums;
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
        if (!readSums() || !checkNames() || !checkLength() || !checkData() || !checkSteps()) return m_check;
        if (m_arima && (!checkArimaRecord() || !checkArimaParameters() || !checkSeasonal() || !checkFitNote()))
            return m_check;
        if (!m_arima && !checkClosing()) return m_check;
        if (m_trendSteps > 0 && (!checkTrendBlocks() || !checkTrendParameters())) return m_check;
        checkSums();
        return m_check;
    }

    // What the checks read, once: an open restores these bytes, not a second read.
    SavedAnalysis snapshot() && {
        SavedAnalysis saved;
        saved.members = std::move(m_read);
        saved.dataFile = m_dataFile;
        saved.seriesLength = m_length;
        saved.planCodes = m_codes;
        return saved;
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
    // Reads the member into m_text (and the snapshot); a member is a regular file of the
    // folder, never a link. With optional, a missing member is no fault (m_present false).
    bool read(const std::string& extension, bool optional = false) {
        m_file = m_name + extension;
        m_present = true;
        if (const auto it = m_read.find(extension); it != m_read.end()) {
            m_text = it->second;
            return true;
        }
        int error = 0;
        struct stat st {};
        std::optional<std::string> text;
        if (::lstat(m_file.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            error = kErrorSymbolicLink;
        else
            text = readWholeFileChecked(m_file, &error);
        if (!text) {
            m_present = false;
            if (optional && error == ENOENT) return true;
            m_check.error = error;
            return fault(error == ENOENT ? MemberFault::Missing : MemberFault::Unreadable, m_file);
        }
        m_text = std::move(*text);
        m_read[extension] = m_text;
        return true;
    }

    // The checksum member, when there is one.
    bool readSums() {
        if (!read(kChecksumMember, true)) return false;
        if (!m_present) return true;
        m_read.erase(kChecksumMember);
        m_sums = parseChecksums(m_text);
        if (!m_sums) return fault(MemberFault::ChecksumDamaged, m_file);
        return true;
    }

    // After the checks of the contents, which say more: every member the checksums list
    // is there with its length and CRC, and every member read is listed.
    bool checkSums() {
        if (!m_sums) return true;
        for (const auto& [extension, sum] : *m_sums) {
            if (!read(extension)) return false;
            if (sum.length != m_text.size() || sum.crc != crc32(m_text))
                return fault(MemberFault::ChecksumMismatch, m_file);
        }
        for (const auto& [extension, text] : m_read)
            if (m_sums->count(extension) == 0) return fault(MemberFault::ChecksumMismatch, m_name + extension);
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
        m_dataFile = lines.front();
        int error = 0;
        if (!readWholeFileChecked(m_dataFile, &error)) {
            m_check.error = error;
            return fault(MemberFault::DataFileMissing, m_dataFile);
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
        if (!read(".ana", true)) return false;
        const std::vector<std::string> lines = m_present ? splitLines(m_text) : std::vector<std::string>{};
        if (lines.empty()) {
            // A plan of the closing step alone leaves no code for the file to hold.
            if (hasClosingStep()) return true;
            if (!read(".ana")) return false;
            return fault(MemberFault::Empty, m_file);
        }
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
            m_codes.push_back(code);
        }
        return true;
    }

    bool hasClosingStep() {
        const bool found = read(".cls", true) && m_present && parseClosingStep(m_text).has_value();
        m_check = {};
        return found;
    }

    // ".cls", when there and the plan has no ARIMA step: the closing step's one line.
    bool checkClosing() {
        if (!read(".cls", true) || !m_present) return m_check.fault == MemberFault::None;
        if (!parseClosingStep(m_text)) {
            const std::vector<std::string> lines = splitLines(m_text);
            return valueFault(MemberFault::BadRecord, m_file, 1, lines.empty() ? std::string() : lines.front());
        }
        m_codes.push_back(kMethodClosing);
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

    // ".sea", when there: s, D, P, Q within their limits, and for a period of 2 or more
    // the P + Q fitted coefficients (a saved analysis is a fitted one).
    bool checkSeasonal() {
        if (!read(".sea", true) || !m_present) return m_check.fault == MemberFault::None;
        const std::vector<std::string> tokens = splitTokens(m_text);
        if (!numbers(tokens, 4, true)) return false;
        const SeasonalSettings settings{toInt(tokens[0]), toInt(tokens[1]), toInt(tokens[2]), toInt(tokens[3])};
        if (!seasonalSettingsValid(settings)) {
            for (int k = 0; k < 4; ++k) {
                const SeasonalSettings one{k == 0 ? settings.period : 0, k == 1 ? settings.D : 0,
                                           k == 2 ? settings.P : 0, k == 3 ? settings.Q : 0};
                if (!seasonalSettingsValid(one))
                    return valueFault(MemberFault::BadRecord, m_file, k + 1, tokens[static_cast<std::size_t>(k)]);
            }
        }
        if (!settings.active()) return true;
        const std::size_t count = 4 + static_cast<std::size_t>(settings.P + settings.Q);
        for (std::size_t k = 4; k < count; ++k) {
            if (k >= tokens.size())
                return countFault(MemberFault::TooFewValues, m_file, static_cast<long long>(count),
                                  static_cast<long long>(k));
            const TokenKind kind = realToken(tokens[k]);
            if (kind != TokenKind::Number)
                return valueFault(kind == TokenKind::OutOfRange ? MemberFault::OutOfRange : MemberFault::NotANumber,
                                  m_file, static_cast<int>(k) + 1, tokens[k]);
        }
        return true;
    }

    // ".fit", when there: the fit's note with every line it writes.
    bool checkFitNote() {
        if (!read(".fit", true) || !m_present) return m_check.fault == MemberFault::None;
        if (m_text.empty()) return fault(MemberFault::Empty, m_file);
        if (!fitInfoWellFormed(m_text)) return fault(MemberFault::BadNote, m_file);
        return true;
    }

    std::string m_name;
    MemberCheck m_check;
    std::string m_file;
    std::string m_text;
    bool m_present = false;
    std::map<std::string, std::string> m_read;
    std::optional<std::map<std::string, MemberSum>> m_sums;
    std::string m_dataFile;
    std::vector<int> m_codes;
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


void setFault(FileFault* target, const FileFault& fault) {
    if (target) *target = fault;
}

} // namespace

MemberCheck checkSavedAnalysis(const std::string& name, SavedAnalysis* saved) {
    MemberChecker checker(name);
    const MemberCheck check = checker.run();
    if (saved && check.fault == MemberFault::None) *saved = std::move(checker).snapshot();
    return check;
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
    std::string sums = std::string(kChecksumHeader) + "\r\n";
    for (const char* extension : kSaveOrder) {
        const char* working = workingFileOf(extension);
        if (!working) continue;
        // A working file that is there but cannot be read is a fault, never an empty member.
        int error = 0;
        const std::optional<std::string> text = readWholeFileChecked(working, &error);
        if (!text && error != ENOENT) {
            setFault(fault, {working, error});
            return WriteStatus::WriteFailed;
        }
        if (!text) {
            if (std::find(std::begin(kNewMembers), std::end(kNewMembers), std::string(extension)) !=
                std::end(kNewMembers))
                batch.remove(name + extension);
            continue;
        }
        const std::string member = joinLinesCrLf(splitLines(*text));
        if (!batch.stage(name + extension, member)) {
            setFault(fault, batch.fault());
            return WriteStatus::WriteFailed;
        }
        sums += checksumLine(extension, member);
    }
    if (!batch.stage(name + kChecksumMember, sums)) {
        setFault(fault, batch.fault());
        return WriteStatus::WriteFailed;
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

    // Every check before the first change; what they read is what is restored.
    SavedAnalysis saved;
    result.check = checkSavedAnalysis(name, &saved);
    if (result.check.fault != MemberFault::None) {
        result.status = OpenStatus::Damaged;
        return result;
    }
    // A save leaves the members of an older analysis of the name that the new one has
    // no working file for; the forecast would apply such an ARIMA or trend to this plan.
    const bool trends = std::count(saved.planCodes.begin(), saved.planCodes.end(), kMethodTrend) > 0;
    const bool arima = std::count(saved.planCodes.begin(), saved.planCodes.end(), kMethodArima) > 0;
    const auto needed = [&](const std::string& extension) {
        if (extension == ".tre" || extension == ".pex") return trends;
        if (extension == ".arm" || extension == ".par" || extension == ".sea" || extension == ".fit") return arima;
        if (extension == ".cls") return !arima;
        return true;
    };

    // The working files of absent (or unneeded) members go, as resetPlan would delete them.
    FileBatch batch;
    for (const AnalysisMember& m : kAnalysisMembers) {
        const auto member = saved.members.find(m.extension);
        if (member == saved.members.end() || !needed(m.extension)) {
            batch.remove(m.workingFile);
            continue;
        }
        if (!batch.stage(m.workingFile, joinLinesCrLf(splitLines(member->second)))) {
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
    state.importedFileName = saved.dataFile;
    state.currentDataFile = saved.dataFile;
    state.seriesLength = saved.seriesLength;
    const int steps = static_cast<int>(saved.planCodes.size());
    for (state.stepCursor = 1; state.stepCursor <= steps; ++state.stepCursor) {
        state.methodCode = saved.planCodes[static_cast<std::size_t>(state.stepCursor - 1)];
        appendPlanStep(state);
        result.planCodes.push_back(state.methodCode);
    }
    state.stepCursor = steps;

    result.status = OpenStatus::Opened;
    result.dataFile = saved.dataFile;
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
