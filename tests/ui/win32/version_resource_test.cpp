#include "ui/win32/version_resource.h"

#include <gtest/gtest.h>

#include <optional>

namespace corvane {
namespace {

// The test program carries the same version resource as corvane.exe, made from the values in
// src/ui/win32/CMakeLists.txt; it must say what the program's version record says.
TEST(VersionResource, CarriesTheProgramsVersionRecord) {
    VersionRecord unset;
    unset.productName = unset.description = unset.legalNotice = unset.company = unset.comments = "unset";
    unset.contactAddress = "contact from the record";
    const std::optional<VersionRecord> read = ReadVersionResource(ProgramFilePath(), unset);
    ASSERT_TRUE(read.has_value());
    const VersionRecord& expected = ProgramVersion();
    EXPECT_EQ(read->productName, expected.productName);
    EXPECT_EQ(read->major, expected.major);
    EXPECT_EQ(read->minor, expected.minor);
    EXPECT_EQ(read->revision, expected.revision);
    EXPECT_EQ(read->description, expected.description);
    EXPECT_EQ(read->legalNotice, expected.legalNotice);
    EXPECT_EQ(read->company, expected.company);
    EXPECT_EQ(read->comments, expected.comments);
    // A version resource has no place for it.
    EXPECT_EQ(read->contactAddress, "contact from the record");
}

TEST(VersionResource, VersionTextOfTheResourceIsTheProducts) {
    EXPECT_EQ(VersionText(ProgramVersionFromResource()), "Version 1.4.5");
}

// The probe libraries of the adapter's tests are built without a version resource.
TEST(VersionResource, NothingForAFileWithoutOne) {
    std::wstring path = ProgramFilePath();
    path.resize(path.find_last_of(L"\\/") + 1);
    path += L"dbx32\\plain\\dbx32.dll";
    EXPECT_FALSE(ReadVersionResource(path, ProgramVersion()).has_value());
    EXPECT_FALSE(ReadVersionResource(path + L".missing", ProgramVersion()).has_value());
}

}  // namespace
}  // namespace corvane
