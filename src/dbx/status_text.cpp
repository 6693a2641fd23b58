/*
 * Turns a status code into its English text and shows failed statuses in a message box. The texts
 * sit in one constant table of runs, which DbxStatusText scans; a code outside the runs still gets
 * a text made from its number. ReportDbxError builds the box from that text, and ReportFailedCall
 * puts the IsReportedStatus filter in front of it and hands the status back, so a caller can
 * report and branch on one expression.
 */
#include "dbx/status_text.h"

#include <string_view>

namespace corvane {
namespace {

// Codes in one run of consecutive values, with one text each in ascending order.
struct StatusRun {
    // Status of the first text; the text at index i belongs to first + i.
    DbxStatus first;
    // The list only refers to its texts. They live as long as the static table because each row is
    // filled by aggregate initialisation; a constructor taking the list would leave it dangling.
    std::initializer_list<std::string_view> texts;
};

// Position gives the code, so inserting or dropping a text shifts every later code of its run.
// Runs must not overlap, since the first match wins. A gap in the codes needs a new run: 32161
// with eight texts ends at 32168, and 32170 starts the next.
const StatusRun kStatusRuns[] = {
    {0, {"Status: OK"}},
    {32001,
     {"Connection Error", "Disconnect Error", "Bad Server Data", "Server Error", "Fatal DBX Error",
      "Version Incompatible", "Client Error", "Security Error", "Flip Error", "Rotate Error", "Move Error",
      "Highlight Error", "Delete Error", "Modify Error", "Create Error", "Database Error"}},
    {32101,
     {"Invalid Conv Handle", "Server Terminated", "Low Memory", "Already Connected", "No Connection", "Server Busy"}},
    {32121, {"Illegal Operation", "Bad Input", "Array Too Small", "Invalid Item ID"}},
    {32141,
     {"Item Not Found", "Item Not Supported", "Illegal Item", "Shape Not Defined", "GetFirst Not Called",
      "GetComp Not Called", "GetNet Not Called"}},
    {32161,
     {"No More Layers", "No More Nets", "No More Items", "No More Net Classes", "No More Class To Class Rules",
      "No More Rooms", "No More Room Points", "No More Components"}},
    {32170,
     {"Invalid Angle", "Invalid Highlight Color", "Invalid Item Type", "Invalid Justification", "Invalid Layer",
      "Invalid Location", "Invalid Net Id", "Invalid Netname", "Invalid Padstyle"}},
    {32180,
     {"Invalid Radius",
      "Invalid Refdes",
      "Invalid Rotation Angle",
      "Invalid TextStyle",
      "Invalid Width",
      "Invalid Layer Name",
      "Invalid Component Name",
      "Mismatched Part Numbers",
      "Mismatched Pin Numbers",
      "Mismatched Component Type",
      "Mismatched Hetero",
      "Invalid Line Style",
      "Invalid Pin Length",
      "Invalid Pin Style",
      "Invalid Alt Type",
      "Invalid Net Class Name",
      "Invalid Class To Class Id",
      "Invalid Net Class Id",
      "Invalid Layer Id",
      "Invalid Room Name",
      "Invalid Attribute Value",
      "Invalid Attribute Name"}},
    {32205,
     {"Duplicate Attribute", "Duplicate Netname", "Duplicate Net Class Name", "Duplicate Class To Class Name",
      "Duplicate Refdes"}},
    {32215,
     {"Component Not Found", "Layer Not Found", "Net Not Found", "Net Not Empty", "Net Exists", "Net Conflict",
      "Net Class Not Found", "Net Class Not Empty", "Net Class Exists", "Class To Class Not Found", "Room Not Found",
      "Point Not Found"}},
    {32230,
     {"Component Cache Conflict", "Library Not Open", "Item Outside Workspace", "No Attached Pattern", "Too Few Pins",
      "Pindes Not Found", "Name Too Long", "Print Job Not Found", "No Print Jobs Selected", "Unable to open file"}},
    {32250,
     {"Invalid Library Name", "Unable to open Library", "Component Already Open", "Open Component Not Called",
      "Save Component Failed", "Library is READ Only", "Save Symbol Failed", "Save Pattern Failed",
      "Internal Parameter Error"}},
    {32279, {"Invalid Pin Number"}},
};

}  // namespace

// For 32163 the run starting at 32161 matches, the index is 2 and the text is "No More Items".
std::string DbxStatusText(DbxStatus status) {
    for (const StatusRun& run : kStatusRuns) {
        const auto count = static_cast<DbxStatus>(run.texts.size());
        if (status >= run.first && status < run.first + count) {
            return std::string(*(run.texts.begin() + (status - run.first)));
        }
    }
    // Reached by codes in the gaps, such as 32169, and by negative ones.
    return "Status: " + std::to_string(status);
}

// Does not filter: status 0 would show "DBX - Status: OK".
void ReportDbxError(MessagePort& messages, DbxStatus status) {
    MessageBoxRequest box;
    box.text = "DBX - " + DbxStatusText(status);
    box.dbxError = true;
    messages.ShowMessage(box);
}

DbxStatus ReportFailedCall(MessagePort& messages, DbxStatus status) {
    if (IsReportedStatus(status)) ReportDbxError(messages, status);
    return status;
}

}  // namespace corvane
