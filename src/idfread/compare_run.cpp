/*
 * Runs a whole comparison: it reads and checks both pairs, compares them, reports, writes the
 * picture if one is wanted and picks the status. The report goes out before the picture, so a
 * failed picture does not lose it.
 */
#include "idfread/compare_run.h"

#include <ostream>

#include "base/file_commit.h"
#include "idfread/changes_report.h"
#include "idfread/compare_preview.h"

namespace corvane::idfread {

std::optional<ComparedPairs> ReadAndComparePairs(const CompareRequest& request, std::ostream& err) {
    // The returned pair is read first and a failure ends the run, so there is one error line even
    // if both pairs are unreadable.
    std::optional<CheckedFiles> returned =
        ReadAndCheckFiles(request.returnedBoardPath, request.returnedLibraryPath, err);
    if (!returned) return std::nullopt;
    std::optional<CheckedFiles> sent = ReadAndCheckFiles(request.sentBoardPath, request.sentLibraryPath, err);
    if (!sent) return std::nullopt;
    ComparedPairs pairs{std::move(*sent), std::move(*returned), {}};
    pairs.comparison = ComparePairs(pairs.sent, pairs.returned, request.tolerance);
    return pairs;
}

CompareStatus RunIdfCompare(const CompareRequest& request, std::ostream& out, std::ostream& err, FileSeam& files) {
    const std::optional<ComparedPairs> pairs = ReadAndComparePairs(request, err);
    if (!pairs) return CompareStatus::unreadable;
    if (request.json) {
        WriteChangesJson(*pairs, out);
    } else {
        WriteChangesText(*pairs, out);
    }
    if (request.previewPath) {
        if (auto failure = CommitFile(files, *request.previewPath, CompareSvg(*pairs))) {
            err << "error: cannot write the picture " << *request.previewPath << ": " << *failure << "\n";
            return CompareStatus::previewFailed;
        }
    }
    // Only the returned pair's errors decide the status; those of the sent pair are printed but do
    // not change it.
    if (pairs->returned.result.errors > 0) return CompareStatus::errorsFound;
    return pairs->comparison.changes.empty() ? CompareStatus::same : CompareStatus::changed;
}

}  // namespace corvane::idfread
