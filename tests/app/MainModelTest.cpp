// The main model's extras: last folders and recent parameter files to and from the
// settings, other keys kept, and the recent-files rule.
#include "app/MainModel.h"

#include <gtest/gtest.h>

using namespace perlido;

TEST(MainModel, FoldersAndRecentFilesGoThroughTheExtrasAndOtherKeysStay)
{
    AppSettings read;
    const std::pair<const char*, const char*> extras[] = {
        {"LastFolderGerber", "/g"},
        {"DrillLayout", "wide"},                // another version's key
        {"LastFolderTable", "/t"},
        {"LastFolderDrill", ""},                // an empty folder is no folder
        {"RecentParameterFile2", "/p/b.prm"},
        {"RecentParameterFile1", "/p/a.prm"},   // the number gives the order, not the line
        {"RecentParameterFile3", "/p/a.prm"},   // a repeat is taken once
        {"RecentParameterFile5", "/p/e.prm"}};  // a gap closes up
    for (const auto& [key, value] : extras) read.extras.set(key, value);
    MainModel model;
    applySettings(read, model);
    EXPECT_EQ(model.lastFolders, (LastFolders{{FileKind::Gerber, "/g"}, {FileKind::Table, "/t"}}));
    EXPECT_EQ(model.recentParameterFiles, (std::vector<std::string>{"/p/a.prm", "/p/b.prm", "/p/e.prm"}));

    model.lastFolders[FileKind::Parameter] = "/p";
    model.recentParameterFiles = {"/p/b.prm"};
    EXPECT_EQ(settingsOf(model).extras.entries(), (std::vector<std::pair<std::string, std::string>>{
                                                      {"DrillLayout", "wide"},
                                                      {"LastFolderGerber", "/g"},
                                                      {"LastFolderTable", "/t"},
                                                      {"LastFolderParameter", "/p"},
                                                      {"RecentParameterFile1", "/p/b.prm"}}));
}

TEST(MainModel, RecentFilesPutTheLatestFirstOnceAndKeepTen)
{
    std::vector<std::string> recent;
    for (int i = 1; i <= 12; ++i) rememberRecentFile(recent, "/p/" + std::to_string(i) + ".prm");
    ASSERT_EQ(recent.size(), 10u);
    EXPECT_EQ(recent.front(), "/p/12.prm");
    EXPECT_EQ(recent.back(), "/p/3.prm");
    rememberRecentFile(recent, "/p/7.prm");  // used again: moves to the front, not repeated
    EXPECT_EQ(recent.size(), 10u);
    EXPECT_EQ(recent[0], "/p/7.prm");
    EXPECT_EQ(std::count(recent.begin(), recent.end(), "/p/7.prm"), 1);
    EXPECT_EQ(recent[1], "/p/12.prm");
}
