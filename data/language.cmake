# The language files (English as shipped, the installer's English and
# Finnish choices) and the colour file.
quillon_data_file(LANGUAGE.DAT)
quillon_data_file(language.eng)
quillon_data_file(language.fin)
quillon_data_file(COLORS.CFG)
