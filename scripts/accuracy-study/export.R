# Exports the study panel from R's datasets package and the peer tool's forecasts.
# For measurement only: nothing in the build or the tests runs R.
#   Rscript export.R OUTDIR
suppressMessages(library(forecast))
args <- commandArgs(trailingOnly = TRUE)
out <- if (length(args) > 0) args[1] else "study-data"
dir.create(out, showWarnings = FALSE, recursive = TRUE)

yearly <- list(Nile = Nile, LakeHuron = LakeHuron, lynx = lynx, sunspot.year = sunspot.year,
               WWWusage = WWWusage, BJsales = BJsales, austres = austres)
monthly <- list(AirPassengers = AirPassengers, co2 = co2, nottem = nottem,
                USAccDeaths = USAccDeaths, UKDriverDeaths = UKDriverDeaths, austres = austres)

write_values <- function(x, file) writeLines(format(as.numeric(x), digits = 15, scientific = FALSE, trim = TRUE), file)

rows <- list()
study <- function(name, x, h, seasonal, panel) {
  n <- length(x)
  train <- ts(x[1:(n - h)], frequency = frequency(x), start = start(x))
  test <- x[(n - h + 1):n]
  tag <- paste0(panel, "-", name)
  write_values(train, file.path(out, paste0(tag, ".train")))
  write_values(test, file.path(out, paste0(tag, ".test")))
  fit <- auto.arima(train, seasonal = seasonal)
  fc <- forecast(fit, h = h)$mean
  write_values(fc, file.path(out, paste0(tag, ".r")))
  o <- arimaorder(fit)
  rows[[length(rows) + 1]] <<- data.frame(panel = panel, name = name, freq = frequency(x), n = n - h, h = h,
                                          r_model = paste(o, collapse = " "), stringsAsFactors = FALSE)
}
for (nm in names(yearly)) study(nm, yearly[[nm]], 10, FALSE, "nonseasonal")
for (nm in names(monthly)) study(nm, monthly[[nm]], if (frequency(monthly[[nm]]) == 4) 8 else 12, TRUE, "seasonal")
write.csv(do.call(rbind, rows), file.path(out, "panel.csv"), row.names = FALSE, quote = FALSE)
