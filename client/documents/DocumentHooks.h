// The operations a document kind may replace on the document editor, in the
// order of the editor's table. Each entry starts as the editor's own
// behaviour; a document replaces an entry, and may call the entry it found
// before to keep the editor's part:
//
//   auto base = editor.hooks().zbOnNewRecord;
//   editor.hooks().zbOnNewRecord = [base](DataSet &header) { base(header); ... };
//
// The actions (save, cancel, new, delete, navigation, calendar, calculator,
// "选择单据" ...) are replaced by name on the editor's action table
// (actions().setHandler(u"aSave", ...)); their base behaviour is a public
// method of the editor (save(), cancelChanges(), ...).
#pragma once

#include "client/core/dataset/DataSetHooks.h"

#include <QString>

#include <functional>

class QKeyEvent;

namespace qv::client {

class DataSet;
class Field;

struct DocumentHooks {
    using Event = std::function<void(DataSet &)>;
    using Guard = std::function<bool(DataSet &)>;
    using FieldEvent = std::function<void(DataSet &, Field *)>;

    std::function<void()> formCreate;
    std::function<void()> formShow;            // after the base opening
    std::function<bool()> formCloseQuery;      // false keeps the editor open
    std::function<void()> formClose;
    std::function<void(DataSet &, DataSetState)> zbStateChange; // header and lines
    std::function<void(bool)> setCanSave;
    FieldEvent zbDataChange;
    FieldEvent mxDataChange;   // the item lookup by code
    FieldEvent mxDataChangeExtend; // after the item lookup; nothing in the base
    Event zbOnNewRecord;
    Guard zbBeforeEdit;
    Guard zbBeforePost;        // numeric clean-up and header validation
    Event zbAfterPost;
    Guard zbBeforeScroll;      // the save prompt
    Event zbAfterScroll;       // the lines of the new header
    std::function<void()> mxBeforeApplyUpdates; // header link fields into every line
    Guard mxBeforeInsert;
    Event mxOnNewRecord;
    Event mxAfterInsert;
    Guard mxBeforeEdit;
    Guard mxBeforePost;        // numeric clean-up
    Event mxAfterPost;
    Event mxAfterEdit;
    Guard mxBeforeDelete;
    Event mxAfterDelete;
    Guard mxBeforeCancel;
    Event mxAfterCancel;
    std::function<void()> setReportBuildParam; // nothing in the base
    std::function<bool(Field &, const QString &)> billFieldOnText; // every line field's text
    std::function<bool()> iniRecord;           // loads the lines of the current header
    std::function<int()> saveQuery;            // QMessageBox::Yes/No/Cancel as answered
    std::function<void()> setButton;
    std::function<void()> setAuditButton;
    std::function<void(bool)> setModify;       // header panel and grid editable
    std::function<void(QChar)> totalField;     // 'D' after a delete, 'C' after a cancel
    std::function<bool(QKeyEvent *)> formKeyDown; // true: handled
    std::function<void()> setPrintParam;       // never called by the editor
    std::function<void(const QString &)> dbGrid1EditButtonClick; // the column's cell button
};

} // namespace qv::client
