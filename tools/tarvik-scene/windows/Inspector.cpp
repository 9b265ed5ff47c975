// The inspector beside the plan of `tarvik-scene edit`.
#include "windows/Inspector.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "library/NumberText.h"
#include "library/TypedNumber.h"

namespace {

// A number as the file writes it; empty where the selection's objects differ.
QString FieldText(const std::optional<double>& value) {
    return value ? QString::fromStdString(ShortestNumber(*value)) : QString();
}

// The author's number: the file's "." or the locale's decimal comma alike, as precise as typed.
std::optional<double> NumberTyped(const QString& text) {
    constexpr double Far = 1e300;
    const TTypedNumber typed =
        ReadTypedNumber(text.trimmed(), QLocale(), {-Far, Far, std::numeric_limits<int>::max()});
    if (typed.state != QValidator::Acceptable) return std::nullopt;
    return typed.value;
}

constexpr int MostRows = 4;      // a wall's corners; a box's origin, size and faces
constexpr int FieldsInARow = 3;  // x, y and z; a box's six faces take two rows

bool SameFields(const std::vector<TInspectorField>& a, const std::vector<TInspectorField>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].group != b[i].group || a[i].name != b[i].name || a[i].flag != b[i].flag)
            return false;
    return true;
}

}  // namespace

TInspector::TInspector(QWidget* parent) : QDockWidget("Inspector", parent) {
    setObjectName("Inspector");
    // The title line says what is inspected: the dock's own title bar would only take room.
    setFeatures(QDockWidget::NoDockWidgetFeatures);
    setTitleBarWidget(new QWidget);
    body_ = new QWidget;
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(6, 2, 6, 4);
    column->setSpacing(2);
    title_ = new QLabel;
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);  // never widens the plan
    title_->setStyleSheet("font-weight: bold");
    column->addWidget(title_);
    // As tall as a wall's four corners whatever is shown: the plan above keeps its size, and a
    // point under the pointer stays where it was between a press that selects and its release.
    auto* room = new QWidget;
    auto* top = new QVBoxLayout(room);
    top->setContentsMargins(0, 0, 0, 0);
    auto* fields = new QWidget;
    grid_ = new QGridLayout(fields);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setVerticalSpacing(2);
    top->addWidget(fields);
    top->addStretch();
    const int row = QLineEdit().sizeHint().height();
    room->setFixedHeight(MostRows * row + (MostRows - 1) * grid_->verticalSpacing());
    column->addWidget(room);
    setWidget(body_);
}

void TInspector::Show(const TInspection& inspection) {
    QString title = QString::fromStdString(inspection.title);
    if (!inspection.material.empty())
        title += QString::fromUtf8("  ·  ") + QString::fromStdString(inspection.material);
    const bool mixed = inspection.fields.empty() && !inspection.title.empty();
    if (mixed) title += ": walls and boxes together, select one kind to type their numbers";
    title_->setText(title);
    title_->setToolTip(title);
    if (!SameFields(shown_, inspection.fields)) Lay(inspection);
    shown_ = inspection.fields;
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        if (QCheckBox* box = boxes_[i]) {
            const QSignalBlocker quiet(box);
            box->setTristate(!shown_[i].value);
            box->setCheckState(!shown_[i].value        ? Qt::PartiallyChecked
                               : *shown_[i].value != 0 ? Qt::Checked
                                                       : Qt::Unchecked);
        } else if (!lines_[i]->hasFocus()) {
            lines_[i]->setText(FieldText(shown_[i].value));
        }
    }
}

// One row per group: its name, then each field's name and editor.
void TInspector::Lay(const TInspection& inspection) {
    while (QLayoutItem* item = grid_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    lines_.assign(inspection.fields.size(), nullptr);
    boxes_.assign(inspection.fields.size(), nullptr);
    int row = -1, column = 0, inRow = 0;
    std::string group;
    for (std::size_t i = 0; i < inspection.fields.size(); ++i) {
        const TInspectorField& field = inspection.fields[i];
        if (row < 0 || field.group != group) {
            group = field.group;
            ++row;
            column = 1;
            inRow = 0;
            grid_->addWidget(new QLabel(QString::fromStdString(group)), row, 0);
        } else if (inRow == FieldsInARow) {
            ++row;
            column = 1;
            inRow = 0;
        }
        ++inRow;
        if (field.flag) {
            auto* box = new QCheckBox(QString::fromStdString(field.name));
            QObject::connect(box, &QCheckBox::clicked, this, [this, i](bool on) {
                if (onField) onField(i, on ? 1 : 0);
            });
            boxes_[i] = box;
            grid_->addWidget(box, row, column++);
            continue;
        }
        auto* line = new QLineEdit;
        line->setPlaceholderText("various");
        line->setToolTip(QString::fromStdString(group + " " + field.name) +
                         ", in the file's numbers; Enter writes it");
        line->setMinimumWidth(line->fontMetrics().horizontalAdvance("-0.000") + 8);
        QObject::connect(line, &QLineEdit::editingFinished, this, [this, i] { Typed(i); });
        QObject::connect(line, &QLineEdit::returnPressed, this, [this] {
            if (onReturn) onReturn();
        });
        lines_[i] = line;
        grid_->addWidget(new QLabel(QString::fromStdString(field.name)), row, column++);
        grid_->addWidget(line, row, column++);
    }
}

// A field's text that says another number than the one shown is written; an empty field of a
// selection whose objects differ stays as it is.
void TInspector::Typed(std::size_t field) {
    if (field >= shown_.size() || !lines_[field]) return;
    const QString text = lines_[field]->text();
    const std::optional<double> value = NumberTyped(text);
    if (!value) {
        lines_[field]->setText(FieldText(shown_[field].value));
        return;
    }
    if (shown_[field].value == value) return;
    if (onField) onField(field, *value);
}
