/*
 * Fake LookupObserver for the tests: protocolError events are added to errors, and each dialog
 * call records its arguments and returns the preset choice or submitAnswer. A test sets those
 * answers before a lookup and reads the lists after it.
 */
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "discora/cddb/client.h"

// Stands in for the control: records its events and answers its two dialogs.
struct RecordingObserver : varelune::cddb::LookupObserver {
  struct SubmitCall {
    QString toc;
    QString discId;
    QString app;
    qint16 revision = 0;
  };

  QList<QPair<qint32, QString>> errors;
  QList<QStringList> chooserTitles;
  QList<bool> chooserSubmitEnabled;
  // Every chooseMatch call returns this value, so a test changes it before a lookup to pick
  // another match.
  int choice = 1;
  QList<SubmitCall> submitCalls;
  QString submitAnswer;

  void protocolError(qint32 number, const QString &message) override {
    errors.append({number, message});
  }
  int chooseMatch(const QStringList &titles, bool submitEnabled) override {
    chooserTitles.append(titles);
    chooserSubmitEnabled.append(submitEnabled);
    return choice;
  }
  QString submitData(const QString &toc, const QString &discId, const QString &app,
                     qint16 revision) override {
    submitCalls.append({toc, discId, app, revision});
    return submitAnswer;
  }
};
