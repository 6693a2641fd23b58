// The English text of every DBX status, and the error box that shows a failed status.
#pragma once

#include <string>

#include "base/message_port.h"
#include "dbx/records.h"

namespace corvane {

// The status's text from the table, or "Status: " and the code in decimal for a code without a row.
std::string DbxStatusText(DbxStatus status);

// Shows "DBX - " and the status text in a box with an OK button, the application's title and
// no icon. Callers pass only non-zero statuses.
void ReportDbxError(MessagePort& messages, DbxStatus status);

// The same box for a status of a walk or a look-up whose caller reports its failures: shown
// for every status but 0 and 32163 ("No More Items"), which end a walk normally. Returns the
// status.
DbxStatus ReportFailedCall(MessagePort& messages, DbxStatus status);

}  // namespace corvane
