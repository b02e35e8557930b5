#pragma once

#include <QProcess>
#include <QString>

namespace bench {

// Xvfb on the first free display (it names the display on its standard
// output), ended with the benchmark.
class PrivateXServer {
 public:
  PrivateXServer() = default;
  ~PrivateXServer();
  PrivateXServer(const PrivateXServer &) = delete;
  PrivateXServer &operator=(const PrivateXServer &) = delete;

  // The display's name, as ":N"; empty when no server could be started.
  QString start();

 private:
  QProcess server_;
};

}  // namespace bench
