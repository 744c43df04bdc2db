#pragma once

// Graphics mode, the chart window and the axis.
void drawChartFrame();
// The sums 2 to 12 below the axis, the first title and its legend box.
void labelChart();
// The second title, its legend box and the eleven expected bars.
void drawExpectedBars();
