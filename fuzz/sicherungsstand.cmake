taldrin_fuzz(fuzz_sicherungsstand sicherungsstand.cpp CORPUS sicherungsstand_seeds LIBS Corvexa Qt6::Core)
