// Every file chooser the program shows, its own and those the toolkit's document framework opens,
// lists the files of its types in any letter case.
#pragma once

// From the next chooser shown on, each pattern of a chooser's filters also matches its names in
// the other letter case ("*.jpg" shows "IMG_0042.JPG", "*.ocp" shows "PANO.OCP"). Once is enough.
void ocShowFileTypesInAnyCase();
