/*
 * Checks the texts for status codes, the choice of which statuses are reported, and the message
 * box that reports them. kAllRows is the expected table: one test looks up its rows, and another
 * derives from it the codes that must fall back to their digits. The named constants are tied to
 * the table through their texts. ReportDbxError is run against RecordingMessagePort, which stores
 * the requests so that the tests can inspect them.
 */
#include "dbx/status_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace corvane {
namespace {

struct StatusRow {
    DbxStatus code;
    const char* text;
};

// Every row of the status table, one code per line, as the editor's documentation lists them.
const std::vector<StatusRow> kAllRows = {
    {0, "Status: OK"},
    {32001, "Connection Error"},
    {32002, "Disconnect Error"},
    {32003, "Bad Server Data"},
    {32004, "Server Error"},
    {32005, "Fatal DBX Error"},
    {32006, "Version Incompatible"},
    {32007, "Client Error"},
    {32008, "Security Error"},
    {32009, "Flip Error"},
    {32010, "Rotate Error"},
    {32011, "Move Error"},
    {32012, "Highlight Error"},
    {32013, "Delete Error"},
    {32014, "Modify Error"},
    {32015, "Create Error"},
    {32016, "Database Error"},
    {32101, "Invalid Conv Handle"},
    {32102, "Server Terminated"},
    {32103, "Low Memory"},
    {32104, "Already Connected"},
    {32105, "No Connection"},
    {32106, "Server Busy"},
    {32121, "Illegal Operation"},
    {32122, "Bad Input"},
    {32123, "Array Too Small"},
    {32124, "Invalid Item ID"},
    {32141, "Item Not Found"},
    {32142, "Item Not Supported"},
    {32143, "Illegal Item"},
    {32144, "Shape Not Defined"},
    {32145, "GetFirst Not Called"},
    {32146, "GetComp Not Called"},
    {32147, "GetNet Not Called"},
    {32161, "No More Layers"},
    {32162, "No More Nets"},
    {32163, "No More Items"},
    {32164, "No More Net Classes"},
    {32165, "No More Class To Class Rules"},
    {32166, "No More Rooms"},
    {32167, "No More Room Points"},
    {32168, "No More Components"},
    {32170, "Invalid Angle"},
    {32171, "Invalid Highlight Color"},
    {32172, "Invalid Item Type"},
    {32173, "Invalid Justification"},
    {32174, "Invalid Layer"},
    {32175, "Invalid Location"},
    {32176, "Invalid Net Id"},
    {32177, "Invalid Netname"},
    {32178, "Invalid Padstyle"},
    {32180, "Invalid Radius"},
    {32181, "Invalid Refdes"},
    {32182, "Invalid Rotation Angle"},
    {32183, "Invalid TextStyle"},
    {32184, "Invalid Width"},
    {32185, "Invalid Layer Name"},
    {32186, "Invalid Component Name"},
    {32187, "Mismatched Part Numbers"},
    {32188, "Mismatched Pin Numbers"},
    {32189, "Mismatched Component Type"},
    {32190, "Mismatched Hetero"},
    {32191, "Invalid Line Style"},
    {32192, "Invalid Pin Length"},
    {32193, "Invalid Pin Style"},
    {32194, "Invalid Alt Type"},
    {32195, "Invalid Net Class Name"},
    {32196, "Invalid Class To Class Id"},
    {32197, "Invalid Net Class Id"},
    {32198, "Invalid Layer Id"},
    {32199, "Invalid Room Name"},
    {32200, "Invalid Attribute Value"},
    {32201, "Invalid Attribute Name"},
    {32205, "Duplicate Attribute"},
    {32206, "Duplicate Netname"},
    {32207, "Duplicate Net Class Name"},
    {32208, "Duplicate Class To Class Name"},
    {32209, "Duplicate Refdes"},
    {32215, "Component Not Found"},
    {32216, "Layer Not Found"},
    {32217, "Net Not Found"},
    {32218, "Net Not Empty"},
    {32219, "Net Exists"},
    {32220, "Net Conflict"},
    {32221, "Net Class Not Found"},
    {32222, "Net Class Not Empty"},
    {32223, "Net Class Exists"},
    {32224, "Class To Class Not Found"},
    {32225, "Room Not Found"},
    {32226, "Point Not Found"},
    {32230, "Component Cache Conflict"},
    {32231, "Library Not Open"},
    {32232, "Item Outside Workspace"},
    {32233, "No Attached Pattern"},
    {32234, "Too Few Pins"},
    {32235, "Pindes Not Found"},
    {32236, "Name Too Long"},
    {32237, "Print Job Not Found"},
    {32238, "No Print Jobs Selected"},
    {32239, "Unable to open file"},
    {32250, "Invalid Library Name"},
    {32251, "Unable to open Library"},
    {32252, "Component Already Open"},
    {32253, "Open Component Not Called"},
    {32254, "Save Component Failed"},
    {32255, "Library is READ Only"},
    {32256, "Save Symbol Failed"},
    {32257, "Save Pattern Failed"},
    {32258, "Internal Parameter Error"},
    {32279, "Invalid Pin Number"},
};

TEST(DbxStatusTextTest, TableHasTheListedRows) {
    // Guards this list against a lost row. An additional row in the table under test shows up in
    // the next test instead, if its code is among those tried there.
    ASSERT_EQ(kAllRows.size(), 110u);
    for (const StatusRow& row : kAllRows) {
        EXPECT_EQ(DbxStatusText(row.code), row.text) << "code " << row.code;
    }
}

// Every code between the first and the last listed one that has no row, and codes far outside.
TEST(DbxStatusTextTest, CodeWithoutARowGivesItsDigits) {
    // A set of the codes that have a row, for the lookups in the loop below.
    std::set<DbxStatus> listed;
    for (const StatusRow& row : kAllRows) listed.insert(row.code);
    // Values next to the listed groups and at the limits of the type. 32017 and 32100 also lie in
    // the range walked below and so end up in the vector twice, which the expected size counts.
    std::vector<DbxStatus> unlisted = {1,
                                       -1,
                                       40000,
                                       31999,
                                       32000,
                                       32017,
                                       32100,
                                       32280,
                                       std::numeric_limits<std::int32_t>::min(),
                                       std::numeric_limits<std::int32_t>::max()};
    for (DbxStatus code = 32001; code <= 32279; ++code) {
        if (listed.count(code) == 0) unlisted.push_back(code);
    }
    // 279 codes from 32001 to 32279, of which 109 have a row
    EXPECT_EQ(unlisted.size(), 10u + 170u);
    // The fallback text must carry the same "Status: " prefix that the row for 0 has, followed by
    // the signed decimal number.
    for (DbxStatus code : unlisted) {
        EXPECT_EQ(DbxStatusText(code), "Status: " + std::to_string(code));
    }
    // Spelled out in full so that the expected text does not depend on std::to_string as it does
    // in the loop. 32169 is a gap in the middle of a group, between 32168 and 32170.
    EXPECT_EQ(DbxStatusText(32169), "Status: 32169");
    EXPECT_EQ(DbxStatusText(-1), "Status: -1");
    EXPECT_EQ(DbxStatusText(40000), "Status: 40000");
    // The smallest value has no positive counterpart in 32 bits, so code that negated it before
    // writing the digits would overflow.
    EXPECT_EQ(DbxStatusText(std::numeric_limits<std::int32_t>::min()), "Status: -2147483648");
}

// Each named status is the code whose text is its name, so a constant cannot drift from the
// table the window shows.
struct NamedStatus {
    // Used as the suffix of the test name, so it must be unique and hold just letters, digits and
    // underscores.
    const char* name;
    DbxStatus code;
    const char* text;
};

std::string RowName(const ::testing::TestParamInfo<NamedStatus>& info) { return info.param.name; }

class NamedStatusTest : public ::testing::TestWithParam<NamedStatus> {};

// Goes from constant to text, so a wrong number fails unless its row has the same text. "No More
// Items", for example, stands in kAllRows at 32163 alone.
TEST_P(NamedStatusTest, IsTheCodeOfItsText) { EXPECT_EQ(DbxStatusText(GetParam().code), GetParam().text); }

// A new constant is checked only once it has a line here. The expected texts are typed out again
// and not taken from kAllRows.
INSTANTIATE_TEST_SUITE_P(
    Constants, NamedStatusTest,
    ::testing::Values(NamedStatus{"ok", kDbxOk, "Status: OK"},
                      NamedStatus{"connection_error", kDbxConnectionError, "Connection Error"},
                      NamedStatus{"server_terminated", kDbxServerTerminated, "Server Terminated"},
                      NamedStatus{"no_connection", kDbxNoConnection, "No Connection"},
                      NamedStatus{"bad_input", kDbxBadInput, "Bad Input"},
                      NamedStatus{"item_not_found", kDbxItemNotFound, "Item Not Found"},
                      NamedStatus{"get_first_not_called", kDbxGetFirstNotCalled, "GetFirst Not Called"},
                      NamedStatus{"no_more_items", kDbxNoMoreItems, "No More Items"},
                      NamedStatus{"invalid_padstyle", kDbxInvalidPadstyle, "Invalid Padstyle"},
                      NamedStatus{"component_not_found", kDbxComponentNotFound, "Component Not Found"},
                      NamedStatus{"layer_not_found", kDbxLayerNotFound, "Layer Not Found"},
                      NamedStatus{"name_too_long", kDbxNameTooLong, "Name Too Long"}),
    RowName);

// Only the two statuses that end a walk normally go without a box.
TEST(IsReportedStatusTest, AllButOkAndNoMoreItems) {
    EXPECT_FALSE(IsReportedStatus(kDbxOk));
    EXPECT_FALSE(IsReportedStatus(kDbxNoMoreItems));
    // 32162 and 32164 are the neighbours of "No More Items" and also speak of a list that ran out,
    // yet they must be reported. -1 and 1 have no row, which shows that unknown codes are reported
    // too.
    for (DbxStatus code : {kDbxConnectionError, kDbxServerTerminated, kDbxItemNotFound, DbxStatus{32162},
                           DbxStatus{32164}, DbxStatus{-1}, DbxStatus{1}}) {
        EXPECT_TRUE(IsReportedStatus(code)) << code;
    }
}

// Stands in for the real message port: it opens no window, keeps the request and answers Ok at
// once, so a test does not wait for a user.
class RecordingMessagePort : public MessagePort {
public:
    MessageAnswer ShowMessage(const MessageBoxRequest& request) override {
        // Stores a copy, so the request can still be read after ReportDbxError has returned.
        m_shown.push_back(request);
        return MessageAnswer::Ok;
    }
    // The requests in the order they were shown. Its size is the number of boxes, which the tests
    // check before they read an element.
    std::vector<MessageBoxRequest> m_shown;
};

TEST(ReportDbxErrorTest, ShowsOneOkBoxWithTheStatusText) {
    RecordingMessagePort port;
    ReportDbxError(port, 32102);
    // ASSERT and not EXPECT, because the test must stop here when no box was shown: the next line
    // would read from an empty vector.
    ASSERT_EQ(port.m_shown.size(), 1u);
    const MessageBoxRequest& box = port.m_shown[0];
    // The box text is "DBX - " followed by the text of the status, here the row for 32102.
    EXPECT_EQ(box.text, "DBX - Server Terminated");
    EXPECT_EQ(box.title, "Corvane");
    EXPECT_EQ(box.buttons, MessageButtons::Ok);
    EXPECT_EQ(box.icon, MessageIcon::None);
}

TEST(ReportDbxErrorTest, CodeWithoutARowShowsItsDigits) {
    RecordingMessagePort port;
    ReportDbxError(port, 32169);
    ASSERT_EQ(port.m_shown.size(), 1u);
    // Both prefixes appear here: "DBX - " from the report and "Status: " from the fallback for a
    // code without a row.
    EXPECT_EQ(port.m_shown[0].text, "DBX - Status: 32169");
}

}  // namespace
}  // namespace corvane
