#pragma once
// The figures of one benchmark run and the table they are printed in.

#include <string>
#include <utility>
#include <vector>

namespace bench {

// The value at fraction q (0.5 the median, 0.99 the 99th percentile) of the
// sorted samples, nearest rank; 0 for none.
double quantile(std::vector<double> samples, double q);
double median(const std::vector<double>& samples);

struct Row {
    Row(std::string figure_, std::string goal_, double measured_, std::string unit_, bool met_,
        std::string reference_ = {}, double reference_value_ = 0, std::string reference_unit_ = {})
        : figure(std::move(figure_)), goal(std::move(goal_)), measured(measured_), unit(std::move(unit_)),
          met(met_), reference(std::move(reference_)), reference_value(reference_value_),
          reference_unit(std::move(reference_unit_)) {}

    std::string figure;
    std::string goal;
    double measured = 0;
    std::string unit;
    bool met = false;
    std::string reference;   // what the reference is, empty for none
    double reference_value = 0;
    std::string reference_unit;  // empty: the unit of the measured value
};

void table_print(const std::vector<Row>& rows);

}  // namespace bench
