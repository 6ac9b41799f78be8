/*
 * Moves analyses between the working files and the members saved under a name, and keeps the list
 * of names. A save goes from saveClick to writeAnalysisSet, which stages the member copies, their
 * checksums and the list in one FileBatch. An open first runs MemberChecker, whose steps pass
 * lengths, orders and step codes on to later steps, then restores the bytes that the checker read
 * and rebuilds the plan in AnalysisState. Files are staged or marked for removal first and change
 * together at commit, and the state is touched only after that.
 */
#include "workfiles/AnalysisLibrary.h"

#include "workfiles/ClosingStep.h"
#include "workfiles/TransformFile.h"

#include "common/TextFiles.h"
#include "common/TokenReader.h"
#include "workfiles/ArimaParameters.h"
#include "workfiles/ArimaRecord.h"
#include "workfiles/FitMode.h"
#include "workfiles/SeasonalPart.h"
#include "workfiles/RunSteps.h"
#include "workfiles/TrendBlocks.h"
#include "workfiles/TrendPairs.h"
#include "workfiles/WorkingSeries.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <map>
#include <sys/stat.h>

namespace veltrana {
namespace {

// Gives null for an extension that kAnalysisMembers does not hold; parseChecksums uses that to
// reject unknown members, and the save loop to skip an entry.
const char* workingFileOf(const std::string& extension) {
    for (const AnalysisMember& m : kAnalysisMembers)
        if (extension == m.extension) return m.workingFile;
    return nullptr;
}

// The order in which a save writes, and a delete removes, the members.
constexpr const char* kSaveOrder[] = {".fln", ".fll", ".arm", ".tre", ".par", ".pex",
                                      ".dat", ".ana", ".sea", ".fit", ".imp", ".cls", ".trf", kChecksumMember};
// Members beyond the eight: a save without the working file
// removes a member left by a copy that knows only the eight, so the name does not reopen with a stale part.
constexpr const char* kNewMembers[] = {".sea", ".fit", ".imp", ".cls", ".trf"};

// ---- The checksum member ----
// "veltrana-checksums 1", then one line per member the save wrote: its extension, its
// length in bytes and the CRC-32 of its bytes in 8 hex digits, CR LF after each line.
constexpr std::string_view kChecksumHeader = "veltrana-checksums 1";

std::string checksumLine(const std::string& extension, const std::string& content) {
    // Eight hex digits and the terminating NUL. The padding with zeros matters, since
    // parseChecksums takes exactly 8 digits: a CRC of 0x1a2b is written as 00001a2b.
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
        // The extension must be one of the known members, because checkSums later appends it to
        // the name and reads that file.
        if (t.size() != 3 || !workingFileOf(t[0]) || t[2].size() != 8) return std::nullopt;
        MemberSum sum;
        const auto l = std::from_chars(t[1].data(), t[1].data() + t[1].size(), sum.length);
        const auto c = std::from_chars(t[2].data(), t[2].data() + t[2].size(), sum.crc, 16);
        // from_chars stops at the first character it cannot use, so the end pointers are compared
        // too: "12x" parses as 12 but is refused. The failing emplace refuses a second line for
        // the same extension.
        if (l.ec != std::errc() || l.ptr != t[1].data() + t[1].size() || c.ec != std::errc() ||
            c.ptr != t[2].data() + t[2].size() || !sums.emplace(t[0], sum).second)
            return std::nullopt;
    }
    return sums;
}



// The member checks: each reads one member and notes the first fault.
class MemberChecker {
  public:
    explicit MemberChecker(const std::string& name) : m_name(name) {}

    // The order is fixed by what the steps leave behind: checkLength sets the m_length that
    // checkData uses, checkSteps sets m_arima and m_trendSteps for the branches below,
    // checkArimaRecord sets the orders for checkArimaParameters, and checkTrendBlocks the record
    // count for checkTrendParameters. The first step that returns false ends the run with m_check
    // describing its fault.
    MemberCheck run() {
        if (!readSums() || !checkNames() || !checkLength() || !checkData() || !checkSteps()) return m_check;
        if (m_arima && (!checkArimaRecord() || !checkArimaParameters() || !checkSeasonal() || !checkFitNote()))
            return m_check;
        if (!m_arima && !checkClosing()) return m_check;
        if (!checkTransform()) return m_check;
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
    // Returns false so that a check can record its fault and stop in one return statement; the two
    // variants below add the position and token, or the expected and found numbers.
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
    // A check by the format's owner, of the member last read.
    bool take(MemberCheck check) {
        if (check.fault == MemberFault::None) return true;
        // The format checkers see only the text, so the file name is filled in here from the last
        // read. A read of another member between the two would name the wrong file.
        check.file = m_file;
        m_check = std::move(check);
        return false;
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
        // lstat looks at the link itself where stat would follow it. When lstat fails, the read
        // below reports the reason, so a missing file still arrives as ENOENT.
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
        // Taken out of the map again because the checksum member does not list itself: checkSums
        // would report it as unlisted, and the snapshot would carry it as a member to restore.
        m_read.erase(kChecksumMember);
        m_sums = parseChecksums(m_text);
        if (!m_sums) return fault(MemberFault::ChecksumDamaged, m_file);
        return true;
    }

    // After the checks of the contents, which say more: every member the checksums list
    // is there with its length and CRC, and every member read is listed.
    bool checkSums() {
        if (!m_sums) return true;
        // This reads listed members that the plan did not need as well, which puts them into
        // m_read and so into the snapshot. openAnalysis therefore filters the members by plan
        // before it restores them.
        for (const auto& [extension, sum] : *m_sums) {
            if (!read(extension)) return false;
            if (sum.length != m_text.size() || sum.crc != crc32(m_text))
                return fault(MemberFault::ChecksumMismatch, m_file);
        }
        // Catches the opposite case: a member that a check has read but the checksums do not list,
        // such as an ".arm" left by an earlier save of the same name.
        for (const auto& [extension, text] : m_read)
            if (m_sums->count(extension) == 0) return fault(MemberFault::ChecksumMismatch, m_name + extension);
        return true;
    }
    bool checkNames() {
        if (!read(".fln")) return false;
        const std::vector<std::string> lines = splitLines(m_text);
        if (lines.empty() || lines.front().empty()) return fault(MemberFault::Empty, m_file);
        m_dataFile = lines.front();
        int error = 0;
        // The content is dropped; the read only proves that the data file can be opened and read
        // now. The fault names the data file and not the ".fln" member.
        if (!readWholeFileChecked(m_dataFile, &error)) {
            m_check.error = error;
            return fault(MemberFault::DataFileMissing, m_dataFile);
        }
        return true;
    }

    bool checkLength() {
        if (!read(".fll")) return false;
        const std::vector<std::string> tokens = splitTokens(m_text);
        // Must come before tokens.front(), which is undefined on an empty list.
        if (!take(checkNumbers(tokens, 1, true))) return false;
        m_length = tokenInt(tokens.front());
        if (m_length < 1 || m_length > kMaxSeriesLength)
            return countFault(MemberFault::BadLength, m_file, 0, m_length);
        return true;
    }

    bool checkData() {
        return read(".dat") && take(checkWorkingSeriesText(m_text, m_length));
    }

    bool checkSteps() {
        if (!read(".ana", true)) return false;
        if (!m_present || splitLines(m_text).empty()) {
            // A plan of the closing step alone leaves no code for the file to hold.
            if (hasClosingStep()) return true;
            // Read again because hasClosingStep has moved m_file and m_present on to ".cls". A
            // missing ".ana" is now a fault of its own, while one that is there but empty comes
            // from m_read and is reported as Empty.
            if (!read(".ana")) return false;
            return fault(MemberFault::Empty, m_file);
        }
        if (!take(checkRunStepsText(m_text, kMaxPlanSteps, &m_codes))) return false;
        // The trend steps are counted because ".tre" must hold one block for each. Codes 1, 1, 7
        // give m_trendSteps 2 and m_arima true.
        for (int code : m_codes) {
            if (code == kMethodTrend) ++m_trendSteps;
            if (code == kMethodArima) m_arima = true;
        }
        return true;
    }

    bool hasClosingStep() {
        const bool found = read(".cls", true) && m_present && parseClosingStep(m_text).has_value();
        // An unreadable ".cls" has left a fault in m_check. It is cleared because this is only a
        // question, and the caller then reports the fault of ".ana" instead.
        m_check = {};
        return found;
    }

    // ".cls", when there and the plan has no ARIMA step: the closing step's one line.
    bool checkClosing() {
        // One return for two cases: a failed read has set a fault and gives false, while a missing
        // member has set none and gives true. The other optional members below use the same form.
        if (!read(".cls", true) || !m_present) return m_check.fault == MemberFault::None;
        if (!parseClosingStep(m_text)) {
            const std::vector<std::string> lines = splitLines(m_text);
            // An empty file has no first line, so the fault then carries an empty token.
            return valueFault(MemberFault::BadRecord, m_file, 1, lines.empty() ? std::string() : lines.front());
        }
        // The closing step has no code in ".ana", so it is added here as the last step: a plan of
        // one trend becomes 1 followed by kMethodClosing, and an empty plan becomes the closing
        // step alone.
        m_codes.push_back(kMethodClosing);
        return true;
    }

    // ".trf", when there: the transform's one line.
    bool checkTransform() {
        if (!read(".trf", true) || !m_present) return m_check.fault == MemberFault::None;
        if (!parseTransform(m_text)) {
            const std::vector<std::string> lines = splitLines(m_text);
            return valueFault(MemberFault::BadRecord, m_file, 1, lines.empty() ? std::string() : lines.front());
        }
        return true;
    }

    bool checkArimaRecord() {
        return read(".arm") && take(checkArimaRecordText(m_text, &m_orders));
    }

    bool checkArimaParameters() {
        // An ARIMA record with p = 2 and q = 1 asks for 4 numbers.
        return read(".par") && take(checkArimaParametersText(m_text, m_orders.p + m_orders.q + 1));
    }

    bool checkTrendBlocks() {
        return read(".tre") && take(checkTrendBlocksText(m_text, m_trendSteps, &m_records));
    }

    bool checkTrendParameters() {
        return read(".pex") && take(checkTrendPairsText(m_text, m_records));
    }

    // ".sea", when there.
    bool checkSeasonal() {
        if (!read(".sea", true) || !m_present) return m_check.fault == MemberFault::None;
        return take(checkSeasonalPartText(m_text));
    }

    // ".fit", when there: the fit's note with every line it writes.
    bool checkFitNote() {
        if (!read(".fit", true) || !m_present) return m_check.fault == MemberFault::None;
        // Tested before the form of the note, so that an empty file gets the more exact fault.
        if (m_text.empty()) return fault(MemberFault::Empty, m_file);
        if (!fitInfoWellFormed(m_text)) return fault(MemberFault::BadNote, m_file);
        return true;
    }

    std::string m_name;
    MemberCheck m_check;
    std::string m_file;
    std::string m_text;
    bool m_present = false;
    // The bytes of each member by extension, both the cache of read and the content of the
    // snapshot.
    std::map<std::string, std::string> m_read;
    // Unset when the analysis has no checksum member; checkSums then passes without comparing
    // anything.
    std::optional<std::map<std::string, MemberSum>> m_sums;
    std::string m_dataFile;
    std::vector<int> m_codes;
    int m_length = 0;
    int m_trendSteps = 0;
    bool m_arima = false;
    ArimaOrders m_orders{0, 0, 0};
    int m_records = 0;
};

// Decodes one UTF-8 character at text[i], advancing i; nullopt for a malformed one
// (stray continuation byte, overlong form, surrogate, beyond U+10FFFF, cut short).
std::optional<char32_t> nextCodePoint(const std::string& text, size_t& i) {
    // The cast keeps bytes from 0x80 up positive where char is signed; without it the comparisons
    // and masks on the lead byte would go wrong.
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
    // The last continuation byte would lie at i + extra, so reaching size() means the character is
    // cut short. This also keeps the loop below inside the text.
    if (i + static_cast<size_t>(extra) >= text.size()) return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
        const unsigned char c = byte(i + static_cast<size_t>(k));
        if ((c & 0xC0) != 0x80) return std::nullopt;
        // Each continuation byte adds 6 bits. For the bytes C3 A9, cp starts as 3 and becomes 3 *
        // 64 + 0x29 = 0xE9.
        cp = (cp << 6) | (c & 0x3F);
    }
    // The smallest value that needs this many extra bytes; anything below it is an overlong form.
    // The bytes C0 AF decode to 0x2F, a slash, and are refused because 0x2F is less than 0x80.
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
    // Copied out before snapshot empties the checker. On a fault *saved stays as the caller passed
    // it.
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
        // Ends the scan at once, which matters for malformed bytes because nextCodePoint does not
        // advance i on them. The second range is DEL and the C1 control characters.
        if (!cp || *cp < 0x20 || (*cp >= 0x7F && *cp <= 0x9F)) return NameCheck::ControlCharacter;
        if (*cp == U'/' || *cp == U'\\') separator = true;
        ++characters;
    }
    // Decided after the loop, so a control character anywhere in the name is reported before a
    // separator, and a separator before the length. The count is of code points: seven two-byte
    // letters are 14 bytes and still valid.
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

// An unreadable list gives false just like an unlisted name. saveClick reads the list itself
// because it must tell these two apart.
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
            // Only the kNewMembers are removed when their working file is absent. An older member
            // of the other extensions stays on disk but gets no checksum line, so it counts as
            // foreign if a later check reads it.
            if (std::find(std::begin(kNewMembers), std::end(kNewMembers), std::string(extension)) !=
                std::end(kNewMembers))
                batch.remove(name + extension);
            continue;
        }
        // Line ends are made CR LF before the checksum is taken, so length and CRC describe the
        // member as stored and not the working file.
        const std::string member = joinLinesCrLf(splitLines(*text));
        if (!batch.stage(name + extension, member)) {
            setFault(fault, batch.fault());
            return WriteStatus::WriteFailed;
        }
        sums += checksumLine(extension, member);
    }
    // Staged after the loop because its text is complete only once every member has been copied.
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
        // Without this a list ending in "b" would take the new name "c" on the same line and hold
        // "bc". An empty list needs no break first.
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
        // With the state at kSaveAsked, the next click asks the overwrite question even for a name
        // that is not listed.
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
    // For a listed name the first click goes from 0 to 1 and asks, and the second goes from 1 to 2
    // and writes. The else keeps one click from doing both steps.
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
    // Still idle here means the name was not found, since a listed name would have moved the state
    // on. Only then is it appended to the list, so an overwrite adds no second line.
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
    // Decides by the plan which members return to the working files. For codes 1, 1 the trend
    // files and ".cls" are restored, while ".arm", ".par", ".sea" and ".fit" are not. Extensions
    // not named here are restored whenever the snapshot has them.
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
        // A failed stage returns before commit, so the working files and the state are still those
        // of the previous analysis.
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
    // Comes before the assignments below, so that whatever it resets cannot undo the values of the
    // opened analysis.
    resetPlanFlags(state);

    state.resultsReady = 1;
    state.alreadyAnalysed = 1;
    state.importedFileName = saved.dataFile;
    state.currentDataFile = saved.dataFile;
    state.seriesLength = saved.seriesLength;
    const int steps = static_cast<int>(saved.planCodes.size());
    // The state's own cursor is the loop variable, so stepCursor and methodCode already describe
    // the step when appendPlanStep is called. Steps count from 1 and the codes from 0, hence the
    // subtraction.
    for (state.stepCursor = 1; state.stepCursor <= steps; ++state.stepCursor) {
        state.methodCode = saved.planCodes[static_cast<std::size_t>(state.stepCursor - 1)];
        appendPlanStep(state);
        result.planCodes.push_back(state.methodCode);
    }
    // The loop leaves the cursor one past the end, at 4 for a plan of 3 steps; it is set back to
    // the last step.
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
    // Compares by name and not by index: deleting the first item of "a", "b", "a" leaves only "b".
    for (const std::string& item : listItems)
        if (item != name) remaining.push_back(item);
    FileBatch batch;
    bool staged = batch.stage(files::kAnalysisList, joinLinesCrLf(remaining));
    // For a name that fails the check only the list entry goes. kSaveOrder ends with the checksum
    // member, so that file is removed along with the others.
    if (staged && checkAnalysisName(name) == NameCheck::Valid)
        for (const char* extension : kSaveOrder)
            batch.remove(name + extension);
    // Tests staged first, so a list that could not be staged is never followed by a commit that
    // would delete members still listed.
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
