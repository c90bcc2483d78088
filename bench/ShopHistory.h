#pragma once

// A shop's years, as the order, journal and growth benchmarks work on them: the references, the
// work orders month by month with their lines and the stock delivered for them, the payments
// and the salary payments, filled through the procedures the cards call. The ten years the
// single-size benchmarks fill are the figures below; a history of other years grows as a
// shop's does (Shape).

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

// What a history of some years holds: 5,000 orders a year (1.2 payments each, 200 salary
// payments a year), customers 270 a year over a base of 300 (the ten years' 3,000), a third
// more vehicles than customers; the catalogue, the staff and the suppliers as the ten years'.
struct Shape
{
    int years = kYears;
    int customers = kCustomers;
    int vehicles = kVehicles;
    int materials = kMaterials;
    int services = kServices;
    int employees = kEmployees;
    int suppliers = kSuppliers;
    int orders = kOrders;
    int payments = kPayments;
    int salaries = kSalaries;
};
Shape shape(int years);

// Bumped whenever the fill writes other rows: a kept history of another version is filled anew.
constexpr int kGeneratorVersion = 2;

// Fills a new database and prints the fill figures (fill_*). Each month of orders (its stock
// delivery, its orders and their lines) is one transaction, as are each thousand reference,
// payment or salary saves; every procedure is prepared once.
void fill(Database &db, const Shape &shape = {}, const QString &prefix = {});

// A history kept between runs in <root>/<years>y/ (the application-data folder of its data
// module): reused when its stamp (history.stamp, written last) names this generator's version
// and its years and was written less than kKeptDays ago, else filled anew (the fill figures
// printed with the prefix "y<years>_"). Returns the folder.
constexpr int kKeptDays = 7;
QString keptHistory(const QString &root, int years, const QTemporaryDir &work);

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
