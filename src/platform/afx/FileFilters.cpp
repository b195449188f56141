#include "platform/afx/FileFilters.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>

#include "platform/win/Window.h"

namespace {

bool ListsPrograms(const QString& filter) {
    return filter.contains("*.EXE", Qt::CaseInsensitive);
}

// The file list narrowed to the files that may be run while the filter of
// executables is chosen.
class ExecutableFilter : public QSortFilterProxyModel {
  public:
    explicit ExecutableFilter(QFileDialog* dialog) : QSortFilterProxyModel(dialog), m_dialog(dialog) {}

  protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        if (!ListsPrograms(m_dialog->selectedNameFilter())) return true;
        auto* model = qobject_cast<QFileSystemModel*>(sourceModel());
        if (!model) return true;
        QFileInfo info = model->fileInfo(model->index(row, 0, parent));
        return info.isDir() || info.isExecutable();
    }

  private:
    QFileDialog* m_dialog;
};

// "Text files(*.txt)|*.txt" becomes "Text files (*.txt)". "*.*" names every
// file there, also one without a dot, as "*" does here.
QString QtFilter(const CString& pair) {
    std::size_t bar = pair.find('|');
    QString description = win::ToQt(pair.substr(0, bar));
    QString patterns = win::ToQt(bar == CString::npos ? CString() : pair.substr(bar + 1));
    QStringList list = patterns.split(';', Qt::SkipEmptyParts);
    for (QString& pattern : list)
        if (pattern == "*.*") pattern = "*";
    patterns = list.join(' ');
    if (qsizetype paren = description.indexOf('('); paren > 0)
        description = description.left(paren).trimmed();
    return description + " (" + patterns + ")";
}

// The dialog's model hides the files that the chosen filter's patterns do
// not match, so for the filter of executables it must hide none: the proxy
// picks the programs.
void Refilter(QFileDialog& dialog, ExecutableFilter& proxy) {
    if (ListsPrograms(dialog.selectedNameFilter()))
        if (auto* model = qobject_cast<QFileSystemModel*>(proxy.sourceModel())) model->setNameFilters({});
    proxy.invalidate();
}

}  // namespace

namespace afx {

void SetFileFilters(QFileDialog& dialog, const std::vector<CString>& filters) {
    QStringList names;
    for (const auto& f : filters) names << QtFilter(f);
    if (!names.isEmpty()) dialog.setNameFilters(names);
    auto* proxy = new ExecutableFilter(&dialog);
    dialog.setProxyModel(proxy);
    // The dialog applies a chosen filter's patterns before it tells of it.
    QObject::connect(&dialog, &QFileDialog::filterSelected, proxy,
                     [&dialog, proxy] { Refilter(dialog, *proxy); });
    Refilter(dialog, *proxy);
}

}  // namespace afx
