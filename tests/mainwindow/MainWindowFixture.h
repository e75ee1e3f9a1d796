#pragma once

// The main window over a small store, and the drags and files the window's suites work with.
// Each suite derives its test class from MainWindowFixture and calls Init and Cleanup from its
// own init and cleanup slots.

#include "BatchConfirmDialog.h"
#include "FileDialogs.h"
#include "ItemList.h"
#include "MessageBox.h"
#include "PlanProgressBox.h"
#include "UnitData.h"
#include "UnitMain.h"

#include <QAction>
#include <QFile>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <memory>

inline void Exec(const QSqlDatabase& database, const QString& sql)
{
    QSqlQuery query(database);
    QVERIFY2(query.exec(sql), qPrintable(sql));
}

inline QString VariableData(int vId)
{
    QSqlQuery query(DataBase->Connection());
    query.exec(QStringLiteral("SELECT Data FROM VariablesTable WHERE vId = %1").arg(vId));
    return query.next() ? query.value(0).toString() : QString();
}

class MainWindowFixture : public QObject
{
protected:
    void Init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // Each test has a rename journal of its own; the window reads the variable when it is made.
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("state"))));
        MessageBoxSeam::Clear();
        BatchConfirmSeam::Clear();
        FileDialogs::ClearNextFileNames();
        m_information.clear();
    }

    void Cleanup()
    {
        if (m_form) {
            // Leave without the close question.
            m_db->Modified = false;
            m_form.reset();
        }
        m_db.reset();
        MessageBoxSeam::Clear();
        BatchConfirmSeam::Clear();
        TPlanProgressBox::SetShownAfterForTesting(-1);
    }

    // Patterns "first" (text A) and "second" (text B, counter), a counter variable at 7 and a
    // text variable; then the window, shown.
    void MakeStoreAndWindow(const QStringList& commandLine = {})
    {
        m_db = std::make_unique<TDataBase>(QString::fromLatin1(QTest::currentTestFunction()));
        m_db->InformationHandler = [this](const QString& text) { m_information << text; };
        const QSqlDatabase db = m_db->Connection();
        Exec(db, "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('No', 5, '7')");
        Exec(db, "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('Text', 2, 'x')");
        Exec(db, "INSERT INTO RenamesTable (Name) VALUES ('first')");
        Exec(db, "INSERT INTO RenamesTable (Name) VALUES ('second')");
        Exec(db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 1, 2, 'A', 0)");
        Exec(db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (2, 1, 2, 'B', 0)");
        Exec(db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (2, 2, 4, NULL, 1)");
        m_db->RefreshTarvolinDB();

        m_form = std::make_unique<TFormMain>();
        m_form->SetCommandLine(QStringList {QStringLiteral("tarvolin")} + commandLine);
        m_form->SetRecentListPath(m_dir->filePath(QStringLiteral("none.xbel")));
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }

    QString SaveFixture(const QString& name)
    {
        const QString path = m_dir->filePath(name);
        TDataBase other(QStringLiteral("fixture-") + name);
        Exec(other.Connection(), "INSERT INTO RenamesTable (Name) VALUES ('from file')");
        Exec(other.Connection(), "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('from file', 2, 'x')");
        other.SaveToFile(path);
        return path;
    }

    QPoint PatternCenter(int row) const
    {
        TItemList* list = m_form->ControlListPatterns;
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        return list->viewport()->mapTo(m_form.get(), rect.center());
    }

    void DragFile(const QString& path, const QPoint& over, bool drop) { DragFiles({path}, over, drop); }

    void DragFiles(const QStringList& paths, const QPoint& over, bool drop)
    {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        mime.setUrls(urls);
        QWindow* window = m_form->windowHandle();
        QDragEnterEvent enter(over, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        QDragMoveEvent move(over, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
        QVERIFY(move.isAccepted());
        QCOMPARE(move.dropAction(), Qt::CopyAction);
        if (!drop)
            return;
        QDropEvent release(over, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &release);
    }

    // Files in the temporary folder, each holding its own name.
    QStringList MakeFiles(const QStringList& names)
    {
        QStringList paths;
        for (const QString& name : names) {
            QFile file(m_dir->filePath(name));
            if (!file.open(QIODevice::NewOnly))
                qFatal("cannot create %s", qPrintable(file.fileName()));
            file.write(name.toUtf8());
            paths << file.fileName();
        }
        return paths;
    }

    QByteArray ReadFile(const QString& name) const
    {
        QFile file(m_dir->filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Once started, user clicks Cancel on the window's progress box as soon as it shows (the
    // modal box lets events through), noting its text in labels.
    void CancelProgressWhenShown(QTimer& user, QStringList& labels)
    {
        user.setInterval(0);
        connect(&user, &QTimer::timeout, this, [this, &user, &labels] {
            auto* progress = m_form->findChild<QProgressDialog*>();
            if (progress && progress->isVisible()) {
                labels << progress->labelText();
                QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
                user.stop();
            }
        });
    }

    // The undo and redo actions' state as the window shows it once idle.
    QStringList UndoCaptions() const
    {
        m_form->UpdateActions();
        QStringList captions;
        for (const QAction* action : {m_form->ActionUndo, m_form->ActionRedo})
            captions << (action->isEnabled() ? QString() : QStringLiteral("(disabled) ")) + action->text();
        return captions;
    }

    // Sends a whole drag of urls, offering actions, and returns the effect the drop reported.
    Qt::DropAction DropUrls(const QList<QUrl>& urls, const QPoint& over, Qt::DropActions actions)
    {
        QMimeData mime;
        mime.setUrls(urls);
        QWindow* window = m_form->windowHandle();
        QDragEnterEvent enter(over, actions, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        QDragMoveEvent move(over, actions, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
        // Whatever the source offers, it must be let drop.
        if (!move.isAccepted())
            return Qt::TargetMoveAction;
        QDropEvent release(over, actions, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &release);
        return release.isAccepted() ? release.dropAction() : Qt::IgnoreAction;
    }

    std::unique_ptr<TDataBase> m_db;
    std::unique_ptr<TFormMain> m_form;
    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_information;
};
