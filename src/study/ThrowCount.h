#pragma once

// The throw count, asked until it is at least 1.
void readThrowCount();
// The height of one throw in the chart: 6, 3 or 480 / throwCount.
void chooseBarScale();
