// DBX statuses: the codes the program names, the English text of every status, and the error
// box that shows a failed one.
#pragma once

#include <cstdint>
#include <string>

#include "base/message_port.h"

namespace corvane {

using DbxStatus = std::int32_t;

// The statuses the program or the stand-in editor names; each one's text is its name in the
// table of texts (status_text.cpp).
inline constexpr DbxStatus kDbxOk = 0;
inline constexpr DbxStatus kDbxConnectionError = 32001;
inline constexpr DbxStatus kDbxServerTerminated = 32102;
inline constexpr DbxStatus kDbxNoConnection = 32105;
inline constexpr DbxStatus kDbxBadInput = 32122;
inline constexpr DbxStatus kDbxItemNotFound = 32141;
inline constexpr DbxStatus kDbxGetFirstNotCalled = 32145;
inline constexpr DbxStatus kDbxNoMoreItems = 32163;
inline constexpr DbxStatus kDbxInvalidPadstyle = 32178;
inline constexpr DbxStatus kDbxComponentNotFound = 32215;
inline constexpr DbxStatus kDbxLayerNotFound = 32216;
inline constexpr DbxStatus kDbxNameTooLong = 32236;

// Whether a walk or a look-up whose caller reports its failures shows the status in a box:
// every status but 0 and 32163 ("No More Items"), which end a walk normally.
constexpr bool IsReportedStatus(DbxStatus status) { return status != kDbxOk && status != kDbxNoMoreItems; }

// The status's text from the table, or "Status: " and the code in decimal for a code without a row.
std::string DbxStatusText(DbxStatus status);

// Shows "DBX - " and the status text in a box with an OK button, the application's title and
// no icon. Callers pass only non-zero statuses.
void ReportDbxError(MessagePort& messages, DbxStatus status);

// The same box for a status of a walk or a look-up whose caller reports its failures, shown
// when IsReportedStatus says so. Returns the status.
DbxStatus ReportFailedCall(MessagePort& messages, DbxStatus status);

}  // namespace corvane
