#pragma once

// Each subsystem registers its screens with screens::add() here.
void registerSetupScreens();
void registerSchedulingScreens();
void registerOutputScreens();
void registerStatsScreens();
void registerImportScreens();
void registerAdminScreens();
void registerViewScreens();
void registerSubstitutionScreens();
void registerZoubanScreens();
