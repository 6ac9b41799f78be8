/*
 * Holds the words veltrana-cli prints for its help and for wrong calls, in English and Russian,
 * and picks or fills the right one. Each text is a constant pair, the English string first and the
 * Russian second, and the Language handed to a function decides between them. usage returns the
 * help as it stands, while usageFault goes from the fault in a parsed Call to its text and puts
 * the call's faultWord in the place of %1. The parser therefore deals in codes and words alone,
 * and a sentence can be reworded here without touching it.
 */
#include "cli/CliTexts.h"

namespace veltrana::cliTexts {
namespace {

// Raw strings, so line breaks, quotes and indentation reach the reader as typed. Such a literal
// ends at the first closing parenthesis directly followed by a double quote, so that pair must not
// turn up inside the text. Nothing ties the help to the code: an option, default or exit status
// changed elsewhere has to be changed by hand in both halves. An example is --resume on another
// batch's files, which the help gives exit status 2 and executeBatch answers with kExitUsage.
constexpr Text kUsage{
    R"(Usage:
  veltrana-cli run DATA [--exclude LIST] [--exclude-zero]
                        [--trend RECORDS]... [--arima D,P,Q[,COUNT] | --arima-variant 1|2|3]
                        [--arima auto[,COUNT] [--max-order N] [--search pruned|exhaustive]]
                        [--season S[,D,P,Q]]
                        [--ets auto|MODEL | --theta | --method auto|combination]
                        [--precise] [--all-values] [--constant auto|yes|no] [--report]
                        [--transform log|boxcox[,LAMBDA]|auto [--bias-adjust]]
                        [--forecast FROM|end,STEPS[,LAST]] [--intervals] [--export FILE]
                        [--level L1,L2,...]
                        [--save NAME] [--chart FILE.png|FILE.svg [--chart-size WxH]]
                        [--column NAME|N] [--decimal-comma] [--date-order dmy|mdy]
                        [--fill linear] [--last-values N]
  veltrana-cli forecast NAME --from FROM|end --steps STEPS [--last LAST] [--report]
                        [--intervals] [--level L1,L2,...] [--export FILE]
                        [--chart FILE.png|FILE.svg [--chart-size WxH]]
  veltrana-cli list
  veltrana-cli delete NAME
  veltrana-cli smooth SOURCE OUTPUT --every K [--step S]
  veltrana-cli batch INPUT [--output FILE|-] [--summary FILE] [--resume]
                        [--shard K/N] [--progress] and the model options of run
  veltrana-cli batch-merge INPUT PART... [--output FILE|-] [--summary FILE]
  veltrana-cli --help

Works in the current directory and leaves there the same working files and saved
analyses as the program's windows.

run       imports DATA, adds one trend step per --trend and an ARIMA step last, and
          runs the plan.
  --exclude LIST         positions left out of the trend fitting, 1-based: 3,7,10-12
  --exclude-zero         also leave out the values that are exactly zero
  --trend RECORDS        a trend step; RECORDS are interval records [double:]A-B/E,
                         comma-separated: fitted on A..B, removed from the points up
                         to E, each separation starting after the one before;
                         the block is ended as the trend window's button ends it
  --arima D,P,Q[,COUNT]  the ARIMA step with differencing D, orders P and Q, fitted
                         on the first COUNT values (default: all)
  --arima-variant 1|2|3  the ARIMA step of a preset: 1 = 1,7,1; 2 = 0,7,4; 3 = 0,10,4
  --arima auto[,COUNT]   the ARIMA step with the orders chosen automatically, as the
                         ARIMA window's "Auto": d by the KPSS test, p and q by AICc;
                         prints "orders: D,P,Q" (after trend steps: on what they leave)
  --max-order N          the automatic search tries p, q up to N (default 5, at most 10)
  --search pruned|exhaustive
                         which candidates of --arima auto are fitted in full:
                         "pruned" (the default) screens every candidate by a short
                         conditional fit and its exact AICc, and fits in full only
                         those within 6 of the best fully fitted one; "exhaustive"
                         fits every one (slower; the same choice on about 95% of
                         series or more)
  --season S,D,P,Q       a seasonal part of period S (2 to a third of the values):
                         D seasonal differences (0-2), seasonal orders P, Q (0-3),
                         always fitted precisely; with --arima auto give S alone and
                         D (by seasonal strength), P, Q (up to 1; 2 with --max-order above 5) are chosen too;
                         S "auto": the period of DATA's dates
  --ets auto|MODEL       instead of the ARIMA step, forecast by exponential
                         smoothing: MODEL is error, trend, season (A additive,
                         M multiplicative, N none, Ad damped trend), e.g. ANN, AAdN,
                         MAM; "auto" takes the lowest AICc among the admissible
                         models (multiplicative ones only for positive values); the
                         season's length is --season S
  --theta                instead of the ARIMA step, forecast by the Theta method
                         (smoothing with drift, seasonally adjusted when a 90% test
                         finds the season of --season S)
  --method auto|combination
                         forecast by the automatic ARIMA, smoothing (auto) and Theta:
                         "auto" takes the one (or their average) with the least error
                         on hold-outs of the forecast's length, "combination" their
                         average (the bounds averaged too); --report names the
                         method and its parameters. Alone, these three fit the
                         imported series up to the forecast's start; with --trend,
                         --exclude, --save or --chart they close the plan in place
                         of ARIMA, fitted on what the trend steps leave ("closing.tmp",
                         member .cls; a copy without it opens the trend steps alone)
  --precise              fit the ARIMA step precisely: the same sum of squares in
                         double precision with exact derivatives
  --all-values           start the ARIMA residuals at the earliest position the
                         orders allow (p + 1) instead of 66
  --constant auto|yes|no whether the ARIMA model has a constant: a mean when not
                         differenced, a drift when differenced once; "auto" (the
                         default) keeps a mean in a hand-set fit and lets
                         --arima auto choose by AICc (none after two differences);
                         "no" takes the precise fit
  --report               print the fit report as "key: value" lines before the
                         forecast (also with the forecast command); with --arima
                         auto also every candidate, its AICc, BIC, sigma and health;
                         with dates, first_residual is the date of its value
  --forecast FROM,STEPS[,LAST]
                         forecast STEPS values from position FROM, rebuilding the
                         last LAST one-step predictions (default 1), and print them;
                         FROM "end" starts after the last value and uses them all
  --intervals            print each value with its 80% and 95% bounds:
                         value lower80 upper80 lower95 upper95
  --export FILE          also write the forecast to FILE as CSV: position,value,
                         lower80,upper80,lower95,upper95
  --level L1,L2,...      bounds at these levels (percent, above 0 and below 100) in
                         place of 80% and 95%: lowerL,upperL for each, with
                         --intervals and --export, and in the batch's forecast
                         table; with --ets, --theta and --method each method's own
                         bounds at that level (its variance, or its sample paths)
  --transform log|boxcox[,LAMBDA]|auto
                         fit the closing model (ARIMA, --ets, --theta, --method) to
                         the Box-Cox transform of the series, lambda in [-1, 2]
                         (log = 0); "auto" (or "boxcox" alone) takes Guerrero's
                         lambda over groups of the season's period (2 without
                         one); the forecast is the inverse of the model's (the
                         median), each bound the inverse of the model's bound.
                         Log, lambda <= 0 and auto refuse a value that is not
                         positive, naming it; not with --trend. Off by default;
                         a saved analysis keeps it (member .trf), --report gives
                         transform and lambda
  --bias-adjust          with a transform (also with the forecast command): the
                         forecast is the mean of its distribution, inverse(z)
                         (1 + se^2 (1 - lambda) / (2 (lambda z + 1)^2)) from the
                         model's standard error se, instead of the median; the
                         bounds stay as they are. Without a transform nothing changes
  --save NAME            save the analysis as NAME (an existing one is overwritten)
  --chart FILE           also draw the chart window's picture of the analysis (the
                         forecast, when there is one) into FILE, PNG or SVG by its
                         extension; drawn by veltrana-chart, installed beside this
  --chart-size WxH       the picture's size in pixels (default 1200x700, at most
                         10000x10000)
  DATA is a file of numbers (one a line, or several on a line) or a table: comma,
  semicolon, tab or space separated, a header line, quoted fields, a UTF-8 BOM,
  CR LF; a date column (2024, 2024-Q1, 2024-03, 2024-03-01, 01.03.2024, 3/1/2024)
  gives the forecast's dates (--export gets a date column first, the printed
  lines start with the date) and --season auto its period (quarterly 4, monthly
  12, weekly 52, daily 7). NA, NaN, N/A, empty cells, "." and "-" are missing
  values: those at either end are left out with a note. A bad token, a gap,
  more than 999 values or irregular dates refuse the file (exit 1), naming the
  file, the line and the token; so does a line longer than 1 MiB.
  --column NAME|N        the column of values, by header name or number (from 1)
                         when the table has several columns of numbers
  --decimal-comma        commas are decimal commas (never a delimiter)
  --date-order dmy|mdy   3/1/2024 is 3 January (dmy) or 1 March (mdy), when no
                         day above 12 tells
  --fill linear          fill missing values inside the series by linear
                         interpolation (default: refuse, naming their lines)
  --last-values N        take the newest N values (1-999) of a longer series
forecast  opens the saved analysis NAME and prints a forecast of it; --from end,
          --intervals, --export, --chart and --chart-size work as with run.
list      prints the names of the saved analyses.
delete    deletes the saved analysis NAME.
smooth    writes to OUTPUT the sums of every K numbers of SOURCE, windows starting
          S numbers apart (default 1).
batch     forecasts every series of the table INPUT ("-": standard input) with the
          model options of run (--trend, --arima, --arima-variant, --max-order, --search,
          --season, --precise, --all-values, --constant, --transform, --bias-adjust, --exclude-zero, --ets,
          --theta, --method, --forecast end,STEPS[,LAST], --intervals): each
          series as run would on it alone, to the bit, in
          memory (no working files, no lock), one series per core. INPUT is a long
          table with the columns id, value and optionally date (one row per value),
          or a wide one (a column per series, optionally a date column), read by
          the table import. A series that cannot be fitted gets its summary row,
          the batch goes on and the exit status is 1.
  --output FILE          the forecasts id,date|position,step,value,lower80,upper80,
                         lower95,upper95 (default "-": standard output)
  --summary FILE         one row per series: id,status,message,n,model,orders,aicc,
                         sigma2,ljung_box_p,warning,seconds
  --resume               keep the series a killed or finished batch completed in
                         FILE and fit only the rest; partial files left by a batch
                         of another input, options, shard or language are refused
                         (exit status 2) and left as they are
  --shard K/N            only the series whose id hashes to shard K of N (FNV-1a)
  --progress             show series done, rate and time left also when standard
                         error is not a terminal
  --wide                 INPUT has a column per series (a file without id and
                         value columns is read so anyway)
  --season auto          the period of each series' dates (12 monthly, 4
                         quarterly, 7 daily, 52 weekly), with --arima auto
          The seconds column is each series' wall time, the one cell that differs
          between runs. --ets, --theta and --method after --trend (or with
          --exclude-zero) forecast what the trend steps leave and add the trends
          back, as run does on each series alone. --level puts a
          pair lowerL,upperL for each level in the forecast table, in the order
          given (the digest of --resume holds the levels). The window "Service" >
          "Forecast a table of series..." runs the same batch on a table.
batch-merge  joins the forecast and summary tables of the shards of INPUT (given
          in any order) into the tables one batch over INPUT writes.

  --lang en|ru           messages in English (default) or Russian
  --wait                 when another Veltrana program works in the folder, wait
                         for it to finish instead of refusing

A fitted model whose AR part is not stationary or whose MA part is not invertible
gives a line starting "warning:" on standard error; the exit status stays 0.

--arima auto alone is the recommended way: it fits the model it ranks, precisely and
from every value (as --precise --all-values), with the constant it chose (printed as
"constant: yes|no"); a ranked model whose fit turns out not stationary or not
invertible is passed over for the next healthy one, with a note on standard error.
It shrinks its orders to what a short series allows, leaves out a period longer than a
third of the values, and below that falls back to the mean, the naive or the drift
model with a note. Forecasts from "end" rebuild every one-step prediction.
Its fits maximise the exact Gaussian likelihood (from the conditional fit), candidates
are ranked by that likelihood's AICc over every differenced value, and a forecast from
"end" starts from the model's exact state, not from residuals started at 0.

The fits use every core; VELTRANA_THREADS=N in the environment limits them to N
threads (the results are the same for any N).

Output files (--export, --chart, the smoothing OUTPUT): "-" is standard output
(a chart there is PNG); a file is replaced whole or not at all; a symbolic link
is followed and its target replaced; a device, FIFO or socket is written in
place. A folder, a link to nothing, a FIFO no program reads and the program's
own files (ans, an analysis's files, the working files, the lock, the journal)
are refused with the reason.

Exit status: 0 done, 1 refused or failed (the message is on standard error),
2 wrong call.
)",
    R"(Вызов:
  veltrana-cli run ДАННЫЕ [--exclude СПИСОК] [--exclude-zero]
                        [--trend ИНТЕРВАЛЫ]... [--arima D,P,Q[,ЧИСЛО] | --arima-variant 1|2|3]
                        [--arima auto[,ЧИСЛО] [--max-order N] [--search pruned|exhaustive]]
                        [--season S[,D,P,Q]]
                        [--ets auto|МОДЕЛЬ | --theta | --method auto|combination]
                        [--precise] [--all-values] [--constant auto|yes|no] [--report]
                        [--transform log|boxcox[,ЛЯМБДА]|auto [--bias-adjust]]
                        [--forecast ОТ|end,ШАГИ[,ПОСЛЕДНИЕ]] [--intervals] [--export ФАЙЛ]
                        [--level L1,L2,...]
                        [--save ИМЯ] [--chart ФАЙЛ.png|ФАЙЛ.svg [--chart-size ШxВ]]
                        [--column ИМЯ|N] [--decimal-comma] [--date-order dmy|mdy]
                        [--fill linear] [--last-values N]
  veltrana-cli forecast ИМЯ --from ОТ|end --steps ШАГИ [--last ПОСЛЕДНИЕ] [--report]
                        [--intervals] [--level L1,L2,...] [--export ФАЙЛ]
                        [--chart ФАЙЛ.png|ФАЙЛ.svg [--chart-size ШxВ]]
  veltrana-cli list
  veltrana-cli delete ИМЯ
  veltrana-cli smooth ИСХОДНЫЙ ВЫХОДНОЙ --every K [--step S]
  veltrana-cli batch ВХОД [--output ФАЙЛ|-] [--summary ФАЙЛ] [--resume]
                        [--shard K/N] [--progress] и параметры модели run
  veltrana-cli batch-merge ВХОД ЧАСТЬ... [--output ФАЙЛ|-] [--summary ФАЙЛ]
  veltrana-cli --help

Работает в текущей папке и оставляет в ней те же рабочие файлы и сохраненные
анализы, что и окна программы.

run       импортирует ДАННЫЕ, добавляет шаг тренда на каждый --trend и последним
          шаг АРСС и выполняет план.
  --exclude СПИСОК       позиции, не участвующие в расчете тренда, с 1: 3,7,10-12
  --exclude-zero         не учитывать также значения, равные нулю
  --trend ИНТЕРВАЛЫ      шаг тренда; ИНТЕРВАЛЫ через запятую в виде [double:]A-B/E:
                         тренд по точкам A..B выделяется из точек до E, каждый
                         интервал выделения начинается после предыдущего; блок
                         завершается, как его завершает кнопка окна тренда
  --arima D,P,Q[,ЧИСЛО]  шаг АРСС: порядок производной D, порядки P и Q, по первым
                         ЧИСЛО значениям (по умолчанию по всем)
  --arima-variant 1|2|3  шаг АРСС по варианту: 1 = 1,7,1; 2 = 0,7,4; 3 = 0,10,4
  --arima auto[,ЧИСЛО]   шаг АРСС с автоматическим выбором порядков, как кнопка
                         "Авто" окна АРСС: d по тесту KPSS, p и q по AICc; выводит
                         "orders: D,P,Q" (после шагов тренда: по тому, что они оставят)
  --max-order N          автоматический поиск перебирает p, q до N (по умолчанию 5,
                         не более 10)
  --search pruned|exhaustive
                         какие кандидаты --arima auto подгоняются полностью:
                         "pruned" (по умолчанию) оценивает всех короткой условной
                         подгонкой и точным AICc и полностью подгоняет лишь тех,
                         чья оценка не более чем на 6 выше лучшего полностью
                         подогнанного; "exhaustive" подгоняет всех (медленнее; тот
                         же выбор примерно на 95% рядов и более)
  --season S,D,P,Q       сезонная часть с периодом S (от 2 до трети значений): D
                         сезонных разностей (0-2), сезонные порядки P, Q (0-3),
                         всегда точная подгонка; с --arima auto укажите только S,
                         тогда D (по силе сезонности), P, Q (до 1; до 2 при --max-order больше 5) тоже выбираются;
                         S "auto" - период по датам ДАННЫХ
  --ets auto|МОДЕЛЬ      вместо шага АРСС - прогноз экспоненциальным сглаживанием:
                         МОДЕЛЬ - ошибка, тренд, сезон (A аддитивный, M
                         мультипликативный, N нет, Ad затухающий тренд), например
                         ANN, AAdN, MAM; "auto" берёт наименьший AICc среди
                         допустимых моделей (мультипликативные только для
                         положительных значений); длина сезона - --season S
  --theta                вместо шага АРСС - прогноз методом Тета (сглаживание со
                         сносом, с сезонной поправкой, если тест 90% находит сезон
                         --season S)
  --method auto|combination
                         прогноз автоматической АРСС, сглаживанием (auto) и Тета:
                         "auto" берёт метод (или их среднее) с наименьшей ошибкой на
                         отложенных отрезках длины прогноза, "combination" - их среднее (и
                         среднее границ); --report называет метод и его параметры.
                         Одни эти три подгоняются по импортированному ряду до начала
                         прогноза; с --trend, --exclude, --save или --chart они
                         завершают план вместо АРСС и подгоняются по тому, что
                         оставили шаги тренда ("closing.tmp", элемент .cls; копия без
                         него открывает одни шаги тренда)
  --precise              точная подгонка шага АРСС: та же сумма квадратов в двойной
                         точности с точными производными
  --all-values           начинать остатки АРСС с самой ранней позиции, которую
                         допускают порядки (p + 1), а не с 66
  --constant auto|yes|no есть ли в модели АРСС константа: среднее без
                         дифференцирования, снос после одного; "auto" (по
                         умолчанию) оставляет среднее в заданной вручную модели,
                         а --arima auto выбирает по AICc (без константы после
                         двух разностей); "no" берет точную подгонку
  --report               вывести отчёт о подгонке строками "ключ: значение" перед
                         прогнозом (и в команде forecast); с --arima auto также все
                         модели, их AICc, BIC, сигма и состояние; с датами
                         first_residual - дата его значения
  --forecast ОТ,ШАГИ[,ПОСЛЕДНИЕ]
                         прогноз на ШАГИ значений с позиции ОТ, с пересчетом
                         ПОСЛЕДНИЕ одношаговых прогнозов (по умолчанию 1);
                         ОТ "end" - после последнего значения, по всем значениям
  --intervals            выводить каждое значение с границами 80% и 95%:
                         значение нижн80 верхн80 нижн95 верхн95
  --export ФАЙЛ          записать прогноз также в ФАЙЛ в формате CSV: position,
                         value,lower80,upper80,lower95,upper95
  --level L1,L2,...      границы этих уровней (в процентах, больше 0 и меньше 100)
                         вместо 80% и 95%: lowerL,upperL для каждого, с --intervals
                         и --export и в таблице прогнозов пакета; с --ets, --theta
                         и --method - собственные границы метода на этом уровне
                         (по его дисперсии или по выборочным траекториям)
  --transform log|boxcox[,ЛЯМБДА]|auto
                         подгонять заключительную модель (ARIMA, --ets, --theta,
                         --method) к преобразованию Бокса-Кокса ряда, лямбда в
                         [-1, 2] (log = 0); "auto" (или "boxcox" без числа) берёт
                         лямбду Герреро по группам длины периода сезона (2 без
                         сезона); прогноз — обратное преобразование прогноза
                         модели (медиана), каждая граница — обратное её границы.
                         Log, лямбда <= 0 и auto отказывают на значении не больше
                         нуля, называя его; не вместе с --trend. По умолчанию
                         выключено; сохранённый анализ хранит его (элемент .trf),
                         --report выводит transform и lambda
  --bias-adjust          с преобразованием (и с командой forecast): прогноз —
                         среднее его распределения, inverse(z) (1 + se^2 (1 - лямбда)
                         / (2 (лямбда z + 1)^2)) по стандартной ошибке модели se,
                         вместо медианы; границы не меняются. Без преобразования
                         ничего не меняется
  --save ИМЯ             сохранить анализ под ИМЕНЕМ (прежний переписывается)
  --chart ФАЙЛ           нарисовать также график анализа, как в окне графика (с
                         прогнозом, если он есть), в ФАЙЛ, PNG или SVG по его
                         расширению; рисует veltrana-chart, установленная рядом
  --chart-size ШxВ       размер рисунка в пикселях (по умолчанию 1200x700, не
                         более 10000x10000)
  ДАННЫЕ - файл чисел (по одному в строке или по несколько) или таблица:
  разделители запятая, точка с запятой, табуляция или пробелы, строка
  заголовков, поля в кавычках, BOM UTF-8, CR LF; столбец дат (2024, 2024-Q1,
  2024-03, 2024-03-01, 01.03.2024, 3/1/2024) дает даты прогноза (--export
  получает первым столбец date, выводимые строки начинаются с даты) и период
  для --season auto (квартал 4, месяц 12, неделя 52, день 7). NA, NaN, N/A,
  пустые ячейки, "." и "-" - пропуски: пропуски по краям отбрасываются с
  примечанием. Не число, пропуск внутри, больше 999 значений или нерегулярные
  даты - отказ (код 1) с именем файла, строкой и значением.
  --column ИМЯ|N         столбец значений по имени в заголовке или номеру (с 1),
                         если в таблице несколько столбцов чисел
  --decimal-comma        запятая - десятичный знак (не разделитель)
  --date-order dmy|mdy   3/1/2024 - 3 января (dmy) или 1 марта (mdy), если ни
                         один день больше 12 этого не решает
  --fill linear          заполнить пропуски внутри ряда линейной интерполяцией
                         (по умолчанию - отказ с номерами строк)
  --last-values N        взять последние N значений (1-999) более длинного ряда
forecast  открывает сохраненный анализ ИМЯ и выводит его прогноз; --from end,
          --intervals, --export, --chart и --chart-size - как у run.
list      выводит имена сохраненных анализов.
delete    удаляет сохраненный анализ ИМЯ.
smooth    записывает в ВЫХОДНОЙ суммы каждых K чисел ИСХОДНОГО, окна через S
          чисел (по умолчанию 1).
batch     прогнозирует каждый ряд таблицы ВХОД ("-": стандартный ввод) с
          параметрами модели run (--trend, --arima, --arima-variant, --max-order, --search,
          --season, --precise, --all-values, --constant, --transform, --bias-adjust, --exclude-zero, --ets,
          --theta, --method, --forecast end,ШАГИ[,ПОСЛЕДНИЕ], --intervals):
          каждый ряд так же, как run на нем одном, бит в бит, в
          памяти (без рабочих файлов и блокировки), по ряду на ядро. ВХОД - длинная
          таблица со столбцами id, value и, если есть, date (строка на значение)
          или широкая (столбец на ряд, может быть столбец date). Ряд, который не
          удается подогнать, получает свою строку сводки, пакет продолжается, код
          выхода 1.
  --output ФАЙЛ          прогнозы id,date|position,step,value,lower80,upper80,
                         lower95,upper95 (по умолчанию "-": стандартный вывод)
  --summary ФАЙЛ         строка на ряд: id,status,message,n,model,orders,aicc,
                         sigma2,ljung_box_p,warning,seconds
  --resume               оставить ряды, готовые в ФАЙЛЕ прерванного или
                         законченного пакета, и подогнать остальные; частичные
                         файлы пакета с другим входом, параметрами, частью или
                         языком не принимаются (код выхода 2) и не меняются
  --shard K/N            только ряды, чей id попадает в часть K из N (хеш FNV-1a)
  --progress             показывать готовые ряды, скорость и остаток времени и
                         тогда, когда поток ошибок - не терминал
  --wide                 во ВХОДЕ по столбцу на ряд (файл без столбцов id и value
                         читается так и без этого)
  --season auto          период по датам каждого ряда (12 помесячно, 4
                         поквартально, 7 по дням, 52 по неделям), с --arima auto
          Столбец seconds - время подгонки ряда по часам, единственная ячейка,
          которая меняется от запуска к запуску. --ets, --theta и --method после
          --trend (или с --exclude-zero) прогнозируют то, что оставили шаги
          тренда, и добавляют тренды обратно, как run на каждом ряде отдельно.
          --level даёт в таблице прогнозов пару lowerL,upperL для каждого уровня
          в заданном порядке (отпечаток для --resume включает уровни).
          Окно "Сервис" > "Прогноз таблицы рядов..." выполняет тот же пакет.
batch-merge  соединяет таблицы прогнозов и сводки частей ВХОДА (в любом порядке)
          в таблицы, которые пишет один пакет по ВХОДУ.

  --lang en|ru           сообщения по-английски (по умолчанию) или по-русски
  --wait                 если в папке работает другая программа Велтрана, ждать
                         ее окончания, а не отказываться

Если часть АР подогнанной модели не стационарна или часть СС не обратима, в
стандартный поток ошибок выводится строка, начинающаяся с "warning:"; код выхода
остаётся 0.

Рекомендуется просто --arima auto: подгоняется та модель, что выбрана, точно и по
всем значениям (как --precise --all-values), с выбранной константой (выводится как
"constant: yes|no"); если подгонка модели-победителя не стационарна или не обратима,
берётся следующая здоровая модель, о чём сообщается в стандартный поток ошибок.
Для короткого ряда порядки уменьшаются, период длиннее трети значений не
учитывается, а ещё короче берётся среднее, наивная модель или модель со сносом с
пояснением. Прогноз от "end" пересчитывает все одношаговые прогнозы.
Подгонки при этом максимизируют точное гауссово правдоподобие (начиная с условной
подгонки), кандидаты сравниваются по AICc этого правдоподобия по всем значениям после
разностей, а прогноз от "end" начинается с точного состояния модели, а не с остатков,
начатых с нуля.

Подгонка использует все ядра; VELTRANA_THREADS=N в окружении ограничивает её N
потоками (результаты при любом N одни и те же).

Выходные файлы (--export, --chart, ВЫХОД сглаживания): "-" - стандартный вывод
(график там в PNG); файл заменяется целиком или не меняется; символическая
ссылка раскрывается, и заменяется её цель; устройство, канал или сокет
записываются на месте. Папка, ссылка в никуда, канал, который никто не читает,
и собственные файлы программы (ans, файлы анализов, рабочие файлы, блокировка,
журнал) отвергаются с указанием причины.

Код выхода: 0 готово, 1 отказ или ошибка (сообщение в стандартном потоке ошибок),
2 неверный вызов.
)"};

// Has no %1, since there is no word to name when no command was given. It is not among the faults
// parseBatchCall sets: for a call of options alone, such as "--wait", isBatchCall already returns
// false.
constexpr Text kNoCommand{"No command given", "Не указана команда"};
// The quotes set the user's word off from the sentence, so one with a space in it, say "batch run"
// passed as a single word, still reads as a unit. parseBatchCall does not set this fault, because
// after a yes from isBatchCall the command word is one of the two it handles.
constexpr Text kUnknownCommand{"Unknown command \"%1\"", "Неизвестная команда \"%1\""};
// From parseBatchCall the word is the option without its value: "--colour=red" is reported as
// "--colour". An option that exists but does not belong to the command ends here as well, so
// "batch-merge in.csv a.csv --resume" says that "--resume" is unknown.
constexpr Text kUnknownOption{"Unknown option \"%1\"", "Неизвестный параметр \"%1\""};
// Set when the option is the last word of the call: "batch in.csv --shard" gives "--shard needs a
// value". "--shard=" does not come here, because the empty text after the sign counts as a value,
// and is then refused as a bad one. %1 needs no quotes, as it is an option the parser has already
// recognised.
constexpr Text kMissingValue{"%1 needs a value", "Для %1 нужно значение"};
// %1 is the option that is wanted, not one the user typed. "--intervals" without a forecast gives
// "--forecast is missing", and "--season auto" without automatic orders gives "--arima auto is
// missing", so the word may include a value.
constexpr Text kMissingOption{"%1 is missing", "Не указан %1"};
// %1 is the option, not the value that was refused: "--shard 3/2" gives "The value of --shard is
// not valid". A switch that takes no value but was given one, such as "--wait=yes", gets the same
// sentence. To quote the value as well, the parser would have to pass it on, since a Call has one
// faultWord and the option fills it.
constexpr Text kBadValue{"The value of %1 is not valid", "Недопустимое значение %1"};
// %1 is the command word. The sentence does not say which argument is lacking: "batch-merge" alone
// and "batch-merge in.csv", which has an INPUT but no part, give the same message.
constexpr Text kMissingArgument{"\"%1\" lacks an argument", "Для \"%1\" не хватает аргумента"};
// Names the first surplus argument only: "batch a.csv b.csv c.csv" reports "b.csv". In
// parseBatchCall this applies to batch; for batch-merge the further arguments are the parts, and
// their number is not limited.
constexpr Text kExtraArgument{"Unexpected argument \"%1\"", "Лишний аргумент \"%1\""};
// Meant for options whose second value would silently replace the first, such as --output or
// --shard. In parseBatchCall --trend may be repeated, each one adding a step, and a switch such as
// --wait given twice is simply set again.
constexpr Text kRepeatedOption{"%1 is given more than once", "%1 указан больше одного раза"};
// Has no %1, although parseBatchCall sends the option along: the sentence names both spellings,
// because two of the same kind and one of each are the same mistake. The second option is refused
// whatever its value, even when it repeats the first exactly.
constexpr Text kArimaTwice{"One ARIMA step only: --arima or --arima-variant",
                           "Шаг АРСС только один: --arima или --arima-variant"};
// Wider than kArimaTwice, which is about the two spellings of the ARIMA step: here the step that
// closes the plan is chosen twice among four kinds. The sentence already lists the options, so the
// word at fault only follows in brackets.
constexpr Text kClosingTwice{"One closing step only: --arima, --ets, --theta or --method (%1)",
                             "Завершающий шаг только один: --arima, --ets, --theta или --method (%1)"};
// Here %1 is the value, not the option: "--lang de" gives a sentence ending in "de". The accepted
// names are written out in the text, so a further language means changing both strings as well as
// the comparisons in parseBatchCall. There "de" leaves call.language as it was, because only "ru"
// changes it.
constexpr Text kBadLanguage{"--lang takes en or ru, not \"%1\"", "--lang принимает en или ru, а не \"%1\""};

} // namespace

// There is one help text for all commands: parseBatchCall turns "batch --help" into Command::Help,
// and the word "batch" is not kept for a shorter version. The text ends with a line break of its
// own, unlike the sentences of usageFault, so a caller that adds one prints an empty line.
std::string usage(Language language) {
    // Picked but not passed through fillText, so percent signs such as those in "80% and 95%" are
    // plain characters here and need no special care.
    return kUsage.pick(language);
}

// Gives one sentence for the fault in call, without a line break at the end, or an empty string
// when there is none. UnknownOption with the word "--foo" gives, in English, Unknown option
// "--foo". The language is a parameter of its own and call.language is not consulted, so the
// caller decides which one the message is in. One sentence is enough because a Call carries a
// single fault.
std::string usageFault(const cli::Call& call, Language language) {
    using cli::UsageFault;
    // Will point at one of the constants above, which live as long as the program, so the pointer
    // stays valid and nothing is copied before the text is filled in. It must be set by the time
    // the switch is left, because the last line dereferences it without a test.
    const Text* text = nullptr;
    // Without a default branch a compiler can warn when a value of UsageFault has no case. A new
    // fault needs three things together: the enumerator, a Text in both languages and a case here
    // that joins them.
    switch (call.fault) {
    // Returns at once, because this value has no text and the pointer would still be null at the
    // end.
    case UsageFault::None: return {};
    case UsageFault::NoCommand: text = &kNoCommand; break;
    case UsageFault::UnknownCommand: text = &kUnknownCommand; break;
    case UsageFault::UnknownOption: text = &kUnknownOption; break;
    // This case and the next take the same kind of word, so mixing them up would still print a
    // believable sentence with the wrong meaning: "--output needs a value" is about an option that
    // was typed, "--output is missing" about one that was not.
    case UsageFault::MissingValue: text = &kMissingValue; break;
    case UsageFault::MissingOption: text = &kMissingOption; break;
    // Unreadable values and readable ones out of range share this case: "--shard x" and "--shard
    // 3/2" print the same sentence. So does "--summary -", which is refused because the summary
    // cannot go to standard output.
    case UsageFault::BadValue: text = &kBadValue; break;
    // parseBatchCall counts the arguments only when the options gave no fault, so "batch --foo" is
    // answered with the unknown option and not with the lacking INPUT.
    case UsageFault::MissingArgument: text = &kMissingArgument; break;
    // Set ahead of the checks for missing options, and the first fault stays: "batch a.csv b.csv
    // --intervals" names "b.csv" and says nothing yet about the forecast that --intervals needs.
    case UsageFault::ExtraArgument: text = &kExtraArgument; break;
    // The repeat is found before the second value is examined, so "--shard 1/2 --shard x" is
    // reported as given twice, not as a bad value.
    case UsageFault::RepeatedOption: text = &kRepeatedOption; break;
    case UsageFault::ArimaTwice: text = &kArimaTwice; break;
    case UsageFault::ClosingTwice: text = &kClosingTwice; break;
    // Subject to the rule of the first fault like the others: in "batch --foo --lang de" the
    // unknown option is reported. With --help in the call this message takes precedence over the
    // help, provided it was the first fault.
    case UsageFault::BadLanguage: text = &kBadLanguage; break;
    }
    // The word is passed whichever text was chosen; kNoCommand and kArimaTwice simply have no
    // place for it. It goes in as it stands, without translation, which suits both languages
    // because commands and options are spelled the same in each: BadValue with "--season" differs
    // only in the sentence around the option.
    return fillText(*text, language, {call.faultWord});
}

} // namespace veltrana::cliTexts
