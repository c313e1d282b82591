#pragma once
// Watches a list model for the rest of its life: a begin/end signal out of step with the rows it reports,
// an index that does not lead back to its row, or a standard role of the wrong type fails the running
// test where it happens.
#include <QAbstractItemModel>
#include <QAbstractItemModelTester>

inline void checkModel(QAbstractItemModel *model) {
    new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
}
