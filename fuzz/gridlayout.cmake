taldrin_fuzz(fuzz_gridlayout gridlayout.cpp CORPUS gridlayout_seeds LIBS taldrin_ui)
