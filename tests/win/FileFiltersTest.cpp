// The file dialogs' filters on the toolkit's dialog: what the file list shows
// under each filter.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "platform/afx/FileFilters.h"

namespace {

namespace fs = std::filesystem;

// A folder with a program, a text file and a subfolder.
struct Folder {
    Folder() {
        fs::create_directories(root / "sub");
        Make("prog", fs::perms::owner_all);
        Make("notes.txt", fs::perms::owner_read | fs::perms::owner_write);
    }
    void Make(const char* name, fs::perms perms) {
        std::ofstream(root / name) << "#!/bin/sh\n";
        fs::permissions(root / name, perms);
    }
    fs::path root = fs::path(std::getenv("QL_TEST_DIR")) / "filters";
};

// The names the dialog's file list shows for the folder, sorted.
QStringList Shown(QFileDialog& dialog, const fs::path& folder) {
    auto* proxy = dialog.proxyModel();
    auto* model = qobject_cast<QFileSystemModel*>(proxy->sourceModel());
    QModelIndex root = proxy->mapFromSource(model->index(QString::fromStdString(folder.string())));
    QStringList names;
    for (int row = 0; row < proxy->rowCount(root); ++row)
        names << proxy->index(row, 0, root).data().toString();
    names.sort();
    return names;
}

// Chooses the next filter as a user does, with the arrow key on its box.
void ChooseNextFilter(QFileDialog& dialog) {
    auto* box = dialog.findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(box, nullptr);
    QTest::keyClick(box, Qt::Key_Down);
}

// What the list shows once the folder has been read (as many names as
// expected), joined by blanks.
std::string ShownOnceLoaded(QFileDialog& dialog, const fs::path& folder, int expected) {
    QStringList names;
    static_cast<void>(
        QTest::qWaitFor([&] { return (names = Shown(dialog, folder)).size() == expected; }, 5000));
    return names.join(' ').toStdString();
}

TEST(FileFilters, ExecutablesFilterShowsProgramsAndFoldersTheOthersTheirPatterns) {
    Folder f;
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    afx::SetFileFilters(dialog, {"Executable files(*.exe)|*.EXE", "All files(*.*)|*.*"});
    dialog.setDirectory(QString::fromStdString(f.root.string()));
    EXPECT_EQ(dialog.selectedNameFilter().toStdString(), "Executable files (*.EXE)");
    EXPECT_EQ(ShownOnceLoaded(dialog, f.root, 2), "prog sub");
    ChooseNextFilter(dialog);
    // "*.*" means every file, with a dot in its name or not.
    EXPECT_EQ(dialog.selectedNameFilter().toStdString(), "All files (*)");
    EXPECT_EQ(ShownOnceLoaded(dialog, f.root, 3), "notes.txt prog sub");

    QFileDialog texts;
    texts.setOption(QFileDialog::DontUseNativeDialog);
    afx::SetFileFilters(texts, {"Text files(*.txt)|*.txt", "All files(*.*)|*.*"});
    texts.setDirectory(QString::fromStdString(f.root.string()));
    EXPECT_EQ(ShownOnceLoaded(texts, f.root, 2), "notes.txt sub");
}

}  // namespace
