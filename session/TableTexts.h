#pragma once
// The words of a data file's refusals and notes (workfiles/TableReader), in both languages.
#include "workfiles/TableReader.h"
#include "i18n/Language.h"

#include <string>
#include <vector>

namespace veltrana {

// The import's questions, asked after a refusal the user can lift (Yes: read it so).
std::string tableQuestionText(const TableRefusal& refusal, Language language);

// The import's column choice: the question above the first rows, and the item beside
// the columns that reads commas as decimal commas instead.
std::string tableColumnQuestion(const std::string& file, Language language);
std::string tableDecimalCommaItem(Language language);

// One sentence naming the file (and the series, for a multi-series read), the line, the
// token and the reason.
std::string tableRefusalText(const TableRefusal& refusal, Language language);

// The notes of a read series (missing values trimmed or filled, oldest values left out),
// one sentence each; none for a file read whole.
std::vector<std::string> tableNoteTexts(const std::string& file, const TableNotes& notes, long kept,
                                        Language language);

} // namespace veltrana
