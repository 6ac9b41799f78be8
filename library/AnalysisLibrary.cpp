#include "library/AnalysisLibrary.h"

#include "common/TextFiles.h"
#include "common/TokenReader.h"

#include <fstream>

namespace veltrana {
namespace {

// The order in which a save writes, and a delete removes, the members.
constexpr const char* kSaveOrder[] = {".fln", ".fll", ".arm", ".tre", ".par", ".pex", ".dat", ".ana"};

const char* workingFileOf(const std::string& extension) {
    for (const AnalysisMember& m : kAnalysisMembers)
        if (extension == m.extension) return m.workingFile;
    return nullptr;
}

bool canRead(const std::string& path) {
    if (!fileExists(path)) return false;
    std::ifstream in(path, std::ios::binary);
    return in.is_open();
}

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

} // namespace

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

bool analysisListed(const std::string& name) {
    TokenReader in(files::kAnalysisList);
    while (std::optional<std::string> word = in.read<std::string>())
        if (*word == name) return true;
    return false;
}

WriteStatus writeAnalysisSet(const std::string& name, bool addToList) {
    FileBatch batch;
    for (const char* extension : kSaveOrder) {
        const char* working = workingFileOf(extension);
        if (working && fileExists(working) && !batch.stage(name + extension, lineCopy(working)))
            return WriteStatus::WriteFailed;
    }
    if (addToList) {
        const char* list = files::kAnalysisList;
        // An unreadable list must not be replaced by one holding only the new name.
        if (fileExists(list) && !canRead(list)) return WriteStatus::WriteFailed;
        std::string content = readWholeFile(list);
        if (!content.empty() && content.back() != '\n' && content.back() != '\r') content += "\r\n";
        content += name + "\r\n";
        if (!batch.stage(list, content)) return WriteStatus::WriteFailed;
    }
    return batch.commit() ? WriteStatus::Written : WriteStatus::WriteFailed;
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
    if (analysisListed(name)) {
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
    result.outcome = writeAnalysisSet(name, newName) == WriteStatus::Written ? SaveClickOutcome::Saved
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
    result.nameCheck = checkAnalysisName(name);
    if (result.nameCheck != NameCheck::Valid) {
        result.status = OpenStatus::RefusedName;
        return result;
    }

    // Every check before the first change, in the order the open reads the files.
    const std::string fln = name + ".fln";
    const std::vector<std::string> flnLines = readLines(fln);
    const std::string dataFile = flnLines.empty() ? std::string() : flnLines.front();
    const std::string wanted[] = {fln, dataFile, name + ".fll", name + ".dat", name + ".ana"};
    for (const std::string& file : wanted) {
        if (!canRead(file)) {
            result.status = OpenStatus::MissingFile;
            result.missingFile = file.empty() ? fln : file; // an empty ".fln" names no data file
            return result;
        }
    }

    FileBatch batch;
    for (const AnalysisMember& m : kAnalysisMembers) {
        const std::string member = name + m.extension;
        if ((m.required || fileExists(member)) && !batch.stage(m.workingFile, lineCopy(member))) {
            result.status = OpenStatus::WriteFailed;
            return result;
        }
    }
    resetPlan(state);
    if (!batch.commit()) {
        result.status = OpenStatus::WriteFailed;
        return result;
    }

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
    result.remaining = listItems;
    result.remaining.erase(result.remaining.begin() + selectedIndex);
    // The list first: it never names an analysis whose files are already gone.
    if (!writeLinesCrLf(files::kAnalysisList, result.remaining)) {
        result.status = DeleteStatus::WriteFailed;
        result.remaining.clear();
        return result;
    }
    if (checkAnalysisName(name) == NameCheck::Valid)
        for (const char* extension : kSaveOrder)
            deleteFile(name + extension);
    result.status = DeleteStatus::Deleted;
    return result;
}

} // namespace veltrana
