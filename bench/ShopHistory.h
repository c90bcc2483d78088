#pragma once

// A shop's ten years, as the order and journal benchmarks work on them: the references, the
// work orders month by month with their lines and the stock delivered for them, the payments
// and the salary payments, filled through the procedures the cards call.

#include "Database.h"
#include "uDataDM.h"

#include <QStringList>
#include <QTemporaryDir>

namespace quill::bench::history {

constexpr int kCustomers = 3000;
constexpr int kVehicles = 4000;
constexpr int kMaterials = 300;
constexpr int kServices = 150;
constexpr int kEmployees = 20;
constexpr int kSuppliers = 10;
constexpr int kOrders = 50000;
constexpr int kPayments = 60000;
constexpr int kSalaries = 2000;
constexpr int kYears = 10;

// Fills a new database and prints the fill figures (fill_*).
void fill(Database &db);

// An open order of the last days with `lines` service lines and `lines` material lines: the
// newest such order, else the newest open order given the lines it lacks (from materials in
// stock, one piece each). Returns its ID.
int largeOrder(Database &db, int lines);

// The application-data folder of a run: the folder after "--data" in args (both taken out of
// them), else the run's work folder.
QString dataFolder(QStringList &args, const QTemporaryDir &work);
// Provisions the database as the program does, and fills it when it is new.
void provision(const TDataDM::Options &o);

} // namespace quill::bench::history
