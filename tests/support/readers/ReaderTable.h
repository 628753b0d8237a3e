// The readers' table (screens.json beside this file, built into each test that reads it): what each screen
// state gives a screen reader, and the tree a reader walks in a live window, row for row in the same form.
#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>

namespace readers {

using Fill = QHash<QString, QString>;  // {word} -> its text, for the state the test has made

// One element as a row: "path | role | name | description | focus | enabled | access".
inline QString row(const QString& path, const QString& role, const QString& name, const QString& description,
                   bool focusable, bool enabled, const QString& access)
{
    return QStringList{path, role, name, description, focusable ? "focusable" : "-", enabled ? "enabled" : "disabled",
                       access}
        .join(QStringLiteral(" | "));
}

inline QString filled(QString text, const Fill& fill)
{
    static const QRegularExpression word(QStringLiteral("\\{(\\w+)\\}"));
    QRegularExpressionMatch m;
    qsizetype from = 0;
    while ((m = word.match(text, from)).hasMatch()) {
        if (!fill.contains(m.captured(1)))
            qFatal("the readers' table needs {%s}", qPrintable(m.captured(1)));
        const QString value = fill.value(m.captured(1));
        text.replace(m.capturedStart(), m.capturedLength(), value);
        from = m.capturedStart() + value.size();
    }
    return text;
}

// The screen state's rows from the table, with its words filled; only the rows for this platform.
inline QStringList expected(const QString& screen, const Fill& fill = {})
{
    QFile file(QStringLiteral(":/readers/screens.json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the readers' table is not built in");
    const QJsonArray screens = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("screens")).toArray();
#ifdef Q_OS_WIN
    const QString platform = QStringLiteral("windows");
#else
    const QString platform = QStringLiteral("linux");
#endif
    for (const QJsonValue& s : screens) {
        if (s[QStringLiteral("screen")].toString() != screen)
            continue;
        QStringList rows;
        for (const QJsonValue& e : s[QStringLiteral("elements")].toArray()) {
            const QString only = e[QStringLiteral("only")].toString();
            if (!only.isEmpty() && only != platform)
                continue;
            const QJsonValue enabled = e[QStringLiteral("enabled")];
            const bool on = enabled.isBool() ? enabled.toBool() : filled(enabled.toString(), fill) == QLatin1String("true");
            rows << row(e[QStringLiteral("path")].toString(), e[QStringLiteral("role")].toString(),
                        filled(e[QStringLiteral("name")].toString(), fill),
                        filled(e[QStringLiteral("description")].toString(), fill), e[QStringLiteral("focusable")].toBool(),
                        on, e[QStringLiteral("access")].toString());
        }
        return rows;
    }
    qFatal("no screen %s in the readers' table", qPrintable(screen));
}

inline void walk(QAccessibleInterface* element, const QString& parent, QStringList& rows)
{
    if (!element || !element->isValid())
        return;
    const QAccessible::State state = element->state();
    // Hidden controls are not there for a reader; the spoken notice is heard, not walked.
    if (state.invisible || element->role() == QAccessible::Notification)
        return;
    // An element with no object name (a box's OK) goes by its name in the path, as the table writes it.
    QString object = element->object() ? element->object()->objectName() : QString();
    if (object.isEmpty())
        object = element->text(QAccessible::Name);
    const QString path = parent.isEmpty() ? object : parent + QLatin1Char('/') + object;
    rows << row(path, QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(element->role())),
                element->text(QAccessible::Name), element->text(QAccessible::Description), state.focusable,
                !state.disabled, element->text(QAccessible::Accelerator));
    for (int i = 0; i < element->childCount(); ++i) {
        QAccessibleInterface* child = element->child(i);
        if (child && child->parent() && child->parent()->object() != element->object())
            rows << row(path, QStringLiteral("a child whose parent is another"), {}, {}, false, false, {});
        walk(child, path, rows);
    }
}

// Every element a reader walks in window, the window first, depth first in the order of its children.
inline QStringList tree(QWidget* window)
{
    QStringList rows;
    walk(QAccessible::queryAccessibleInterface(window), {}, rows);
    return rows;
}

}  // namespace readers
