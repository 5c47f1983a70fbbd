<?xml version="1.0" encoding="UTF-8"?>
<!-- Prints a Zolan method (root ZolanMethod) as text.

     Parameters: printtype ("Brief", "Summary", "Gradient", "Plain Text", "Standalone"; anything
     else prints the full method) and configname (the system's configuration name).

     Brief: the run time and each module's starting conditions. Summary: every setting, with the
     number of gradient steps and events. Gradient: the gradient tables. Full: every setting and
     every table. Plain Text and Standalone print the full method as field definitions
     (FieldDefs / Section / Field / Table / Header / Row / Cell), which FieldDefToTextNoTabs.xsl
     lays out as text; Standalone adds a title and the configuration name.

     Module elements this style sheet does not know (the method parts of pumps served by other
     instrument servers) are left out: their own servers print them. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text" encoding="UTF-8"/>

  <xsl:param name="printtype" select="'Full'"/>
  <xsl:param name="configname" select="''"/>

  <xsl:variable name="fielddefs" select="$printtype = 'Plain Text' or $printtype = 'Standalone'"/>
  <xsl:variable name="layout">
    <xsl:choose>
      <xsl:when test="$printtype = 'Brief' or $printtype = 'Summary' or $printtype = 'Gradient'">
        <xsl:value-of select="$printtype"/>
      </xsl:when>
      <xsl:otherwise>Full</xsl:otherwise>
    </xsl:choose>
  </xsl:variable>
  <xsl:variable name="nl" select="'&#10;'"/>
  <xsl:variable name="spaces" select="'                                        '"/>
  <xsl:variable name="labelWidth" select="24"/>

  <!-- ===== The method ===== -->

  <xsl:template match="/">
    <xsl:apply-templates select="ZolanMethod"/>
  </xsl:template>

  <xsl:template match="ZolanMethod">
    <xsl:if test="$fielddefs">
      <xsl:text>&lt;FieldDefs</xsl:text>
      <xsl:if test="$printtype = 'Standalone'">
        <xsl:text> title="Zolan Method"</xsl:text>
      </xsl:if>
      <xsl:text>&gt;</xsl:text>
    </xsl:if>
    <xsl:call-template name="section-start">
      <xsl:with-param name="title" select="'Method'"/>
      <xsl:with-param name="first" select="true()"/>
    </xsl:call-template>
    <xsl:if test="$printtype = 'Standalone' and $configname != ''">
      <xsl:call-template name="field">
        <xsl:with-param name="label" select="'Configuration'"/>
        <xsl:with-param name="value" select="$configname"/>
      </xsl:call-template>
    </xsl:if>
    <xsl:call-template name="field">
      <xsl:with-param name="label" select="'Run Time'"/>
      <xsl:with-param name="value" select="RunTime"/>
      <xsl:with-param name="units" select="'min'"/>
    </xsl:call-template>
    <xsl:if test="$layout != 'Gradient'">
      <xsl:call-template name="field">
        <xsl:with-param name="label" select="'Comment'"/>
        <xsl:with-param name="value" select="Comment"/>
      </xsl:call-template>
    </xsl:if>
    <xsl:call-template name="section-end"/>
    <xsl:apply-templates select="*" mode="module"/>
    <xsl:if test="$fielddefs">
      <xsl:text>&lt;/FieldDefs&gt;</xsl:text>
      <xsl:value-of select="$nl"/>
    </xsl:if>
  </xsl:template>

  <!-- Run time, comment and unknown module elements print nothing here. -->
  <xsl:template match="*" mode="module"/>

  <!-- ===== Ixtal pump ===== -->

  <xsl:template match="*[starts-with(name(), 'Vordel')]" mode="module">
    <xsl:call-template name="section-start">
      <xsl:with-param name="title" select="concat('Pump ', substring-after(name(), 'Vordel'), ': Ixtal')"/>
    </xsl:call-template>
    <xsl:choose>
      <xsl:when test="$layout = 'Brief'">
        <xsl:call-template name="starting-conditions"/>
      </xsl:when>
      <xsl:when test="$layout = 'Gradient'">
        <xsl:call-template name="gradient"/>
      </xsl:when>
      <xsl:otherwise>
        <xsl:call-template name="solvent-line">
          <xsl:with-param name="letter" select="'A'"/>
          <xsl:with-param name="name" select="SolventNameA"/>
          <xsl:with-param name="line" select="FlowSourceA"/>
        </xsl:call-template>
        <xsl:call-template name="solvent-line">
          <xsl:with-param name="letter" select="'B'"/>
          <xsl:with-param name="name" select="SolventNameB"/>
          <xsl:with-param name="line" select="FlowSourceB"/>
        </xsl:call-template>
        <xsl:call-template name="pressure-limits"/>
        <xsl:call-template name="field">
          <xsl:with-param name="label" select="'Seal Wash Period'"/>
          <xsl:with-param name="value" select="SealWashPeriod"/>
          <xsl:with-param name="units" select="'min'"/>
        </xsl:call-template>
        <xsl:call-template name="initial-switches"/>
        <xsl:call-template name="field">
          <xsl:with-param name="label" select="'Vent Valve'"/>
          <xsl:with-param name="value" select="VentValve"/>
        </xsl:call-template>
        <xsl:call-template name="field">
          <xsl:with-param name="label" select="'Chart Out 1'"/>
          <xsl:with-param name="value" select="Analog1"/>
        </xsl:call-template>
        <xsl:call-template name="field">
          <xsl:with-param name="label" select="'Chart Out 2'"/>
          <xsl:with-param name="value" select="Analog2"/>
        </xsl:call-template>
        <xsl:call-template name="gradient"/>
        <xsl:call-template name="run-events">
          <xsl:with-param name="parameterColumn" select="true()"/>
        </xsl:call-template>
      </xsl:otherwise>
    </xsl:choose>
    <xsl:call-template name="section-end"/>
  </xsl:template>

  <!-- ===== Tamber pump ===== -->

  <xsl:template match="*[starts-with(name(), 'Tamber-')]" mode="module">
    <xsl:call-template name="section-start">
      <xsl:with-param name="title" select="concat('Pump ', substring-after(name(), 'Tamber-'), ': Tamber')"/>
    </xsl:call-template>
    <xsl:choose>
      <xsl:when test="$layout = 'Brief'">
        <xsl:call-template name="starting-conditions">
          <xsl:with-param name="solvents" select="4"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:when test="$layout = 'Gradient'">
        <xsl:call-template name="gradient">
          <xsl:with-param name="solvents" select="4"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:otherwise>
        <xsl:for-each select="SolventNameA | SolventNameB | SolventNameC | SolventNameD">
          <xsl:variable name="letter" select="substring-after(name(), 'SolventName')"/>
          <xsl:call-template name="field">
            <xsl:with-param name="label" select="concat('Solvent ', $letter)"/>
            <xsl:with-param name="value">
              <xsl:value-of select="."/>
              <xsl:if test="../*[name() = concat('Sparge', $letter)] = 'true'"> (sparged)</xsl:if>
            </xsl:with-param>
          </xsl:call-template>
        </xsl:for-each>
        <xsl:call-template name="field">
          <xsl:with-param name="label" select="'Sparge Rate'"/>
          <xsl:with-param name="value" select="SpargeRate"/>
          <xsl:with-param name="units" select="'mL/min'"/>
        </xsl:call-template>
        <xsl:call-template name="pressure-limits"/>
        <xsl:call-template name="initial-switches"/>
        <xsl:call-template name="temperature">
          <xsl:with-param name="label" select="'Column Temperature'"/>
          <xsl:with-param name="value" select="ColumnTemperature"/>
        </xsl:call-template>
        <xsl:call-template name="temperature">
          <xsl:with-param name="label" select="'Temperature Limit'"/>
          <xsl:with-param name="value" select="ColumnTemperatureLimit"/>
        </xsl:call-template>
        <xsl:call-template name="field">
          <xsl:with-param name="label" select="'Chart Out'"/>
          <xsl:with-param name="value" select="Analog"/>
        </xsl:call-template>
        <xsl:call-template name="gradient">
          <xsl:with-param name="solvents" select="4"/>
        </xsl:call-template>
        <xsl:call-template name="run-events"/>
      </xsl:otherwise>
    </xsl:choose>
    <xsl:call-template name="section-end"/>
  </xsl:template>

  <!-- ===== Fennick pump ===== -->

  <xsl:template match="*[starts-with(name(), 'Fennick-')]" mode="module">
    <xsl:call-template name="section-start">
      <xsl:with-param name="title" select="concat('Pump ', substring-after(name(), 'Fennick-'), ': Fennick')"/>
    </xsl:call-template>
    <xsl:choose>
      <xsl:when test="$layout = 'Brief'">
        <xsl:call-template name="starting-conditions"/>
      </xsl:when>
      <xsl:when test="$layout = 'Gradient'">
        <xsl:call-template name="gradient"/>
      </xsl:when>
      <xsl:otherwise>
        <xsl:call-template name="field">
          <xsl:with-param name="label" select="'Solvent A'"/>
          <xsl:with-param name="value" select="SolventNameA"/>
        </xsl:call-template>
        <xsl:call-template name="field">
          <xsl:with-param name="label" select="'Solvent B'"/>
          <xsl:with-param name="value" select="SolventNameB"/>
        </xsl:call-template>
        <xsl:call-template name="pressure-limits"/>
        <xsl:call-template name="initial-switches"/>
        <xsl:call-template name="gradient"/>
        <xsl:call-template name="run-events"/>
      </xsl:otherwise>
    </xsl:choose>
    <xsl:call-template name="section-end"/>
  </xsl:template>

  <!-- ===== Rivok column and valve organizer ===== -->

  <xsl:template match="Rivok" mode="module">
    <xsl:if test="$layout != 'Gradient'">
      <xsl:call-template name="section-start">
        <xsl:with-param name="title" select="'Column Organizer: Rivok'"/>
      </xsl:call-template>
      <xsl:if test="$layout != 'Brief'">
        <xsl:call-template name="initial-switches"/>
      </xsl:if>
      <xsl:for-each select="InitialValve1 | InitialValve2 | InitialValve3">
        <xsl:call-template name="field">
          <xsl:with-param name="label" select="concat('Valve ', substring-after(name(), 'InitialValve'))"/>
          <xsl:with-param name="value" select="."/>
        </xsl:call-template>
      </xsl:for-each>
      <xsl:call-template name="field">
        <xsl:with-param name="label" select="'Column Name'"/>
        <xsl:with-param name="value" select="ColumnName"/>
      </xsl:call-template>
      <xsl:if test="$layout != 'Brief'">
        <xsl:call-template name="run-events">
          <xsl:with-param name="parameterColumn" select="true()"/>
        </xsl:call-template>
      </xsl:if>
      <xsl:call-template name="section-end"/>
    </xsl:if>
  </xsl:template>

  <!-- ===== Corrin column heater ===== -->

  <xsl:template match="Corrin" mode="module">
    <xsl:if test="$layout != 'Gradient'">
      <xsl:call-template name="section-start">
        <xsl:with-param name="title" select="'Column Heater: Corrin'"/>
      </xsl:call-template>
      <xsl:call-template name="field">
        <xsl:with-param name="label" select="'Temperature Control'"/>
        <xsl:with-param name="value">
          <xsl:call-template name="on-off">
            <xsl:with-param name="flag" select="Enable"/>
          </xsl:call-template>
        </xsl:with-param>
      </xsl:call-template>
      <xsl:call-template name="field">
        <xsl:with-param name="label" select="'Set Point'"/>
        <xsl:with-param name="value" select="Temperature"/>
        <xsl:with-param name="units" select="'°C'"/>
      </xsl:call-template>
      <xsl:if test="$layout != 'Brief'">
        <xsl:call-template name="field">
          <xsl:with-param name="label" select="'Temperature Limits'"/>
          <xsl:with-param name="value" select="concat(LowTemperatureLimit, ' - ', HighTemperatureLimit)"/>
          <xsl:with-param name="units" select="'°C'"/>
        </xsl:call-template>
      </xsl:if>
      <xsl:call-template name="section-end"/>
    </xsl:if>
  </xsl:template>

  <!-- ===== Pexin module and its Lusk pumps ===== -->

  <xsl:template match="Pexin" mode="module">
    <xsl:if test="$layout != 'Gradient'">
      <xsl:call-template name="section-start">
        <xsl:with-param name="title" select="'Lusk Pumps: Pexin'"/>
      </xsl:call-template>
      <xsl:call-template name="table-start">
        <xsl:with-param name="title" select="'Pumps'"/>
      </xsl:call-template>
      <xsl:call-template name="row-start">
        <xsl:with-param name="header" select="true()"/>
      </xsl:call-template>
      <xsl:call-template name="cell"><xsl:with-param name="value" select="'Pump'"/><xsl:with-param name="width" select="6"/></xsl:call-template>
      <xsl:call-template name="cell"><xsl:with-param name="value" select="'Flow (mL/min)'"/><xsl:with-param name="width" select="15"/></xsl:call-template>
      <xsl:call-template name="cell"><xsl:with-param name="value" select="'Solvent'"/><xsl:with-param name="width" select="14"/></xsl:call-template>
      <xsl:call-template name="cell"><xsl:with-param name="value" select="'Pressure (psi)'"/><xsl:with-param name="width" select="16"/></xsl:call-template>
      <xsl:call-template name="cell"><xsl:with-param name="value" select="'Contribution'"/></xsl:call-template>
      <xsl:call-template name="row-end">
        <xsl:with-param name="header" select="true()"/>
      </xsl:call-template>
      <xsl:for-each select="FlowA | FlowB | FlowC">
        <xsl:variable name="letter" select="substring-after(name(), 'Flow')"/>
        <xsl:call-template name="row-start"/>
        <xsl:call-template name="cell"><xsl:with-param name="value" select="$letter"/><xsl:with-param name="width" select="6"/></xsl:call-template>
        <xsl:call-template name="cell"><xsl:with-param name="value" select="."/><xsl:with-param name="width" select="15"/></xsl:call-template>
        <xsl:call-template name="cell"><xsl:with-param name="value" select="../*[name() = concat('SolventName', $letter)]"/><xsl:with-param name="width" select="14"/></xsl:call-template>
        <xsl:call-template name="cell">
          <xsl:with-param name="value" select="concat(../*[name() = concat('LowPressureLimit', $letter)], ' - ', ../*[name() = concat('HighPressureLimit', $letter)])"/>
          <xsl:with-param name="width" select="16"/>
        </xsl:call-template>
        <xsl:call-template name="cell"><xsl:with-param name="value" select="../*[name() = concat('FlowContribution', $letter)]"/></xsl:call-template>
        <xsl:call-template name="row-end"/>
      </xsl:for-each>
      <xsl:call-template name="table-end"/>
      <xsl:if test="$layout != 'Brief'">
        <xsl:call-template name="initial-switches"/>
        <xsl:call-template name="run-events"/>
      </xsl:if>
      <xsl:call-template name="section-end"/>
    </xsl:if>
  </xsl:template>

  <!-- ===== Parts shared by the modules ===== -->

  <xsl:template name="solvent-line">
    <xsl:param name="letter"/>
    <xsl:param name="name"/>
    <xsl:param name="line"/>
    <xsl:call-template name="field">
      <xsl:with-param name="label" select="concat('Solvent ', $letter)"/>
      <xsl:with-param name="value" select="concat($name, ' (line ', $letter, $line, ')')"/>
    </xsl:call-template>
  </xsl:template>

  <xsl:template name="pressure-limits">
    <xsl:call-template name="field">
      <xsl:with-param name="label" select="'Pressure Limits'"/>
      <xsl:with-param name="value" select="concat(LowPressureLimit, ' - ', HighPressureLimit)"/>
      <xsl:with-param name="units" select="'psi'"/>
    </xsl:call-template>
  </xsl:template>

  <xsl:template name="initial-switches">
    <xsl:call-template name="field">
      <xsl:with-param name="label" select="'Initial Switches'"/>
      <xsl:with-param name="value">
        <xsl:for-each select="*[starts-with(name(), 'InitialSwitch')]">
          <xsl:if test="position() > 1">, </xsl:if>
          <xsl:value-of select="concat(substring-after(name(), 'InitialSwitch'), ': ', .)"/>
        </xsl:for-each>
      </xsl:with-param>
    </xsl:call-template>
  </xsl:template>

  <!-- A temperature whose negative value leaves the instrument's own setting. -->
  <xsl:template name="temperature">
    <xsl:param name="label"/>
    <xsl:param name="value"/>
    <xsl:choose>
      <xsl:when test="number($value) &lt; 0">
        <xsl:call-template name="field">
          <xsl:with-param name="label" select="$label"/>
          <xsl:with-param name="value" select="'Unchanged'"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:otherwise>
        <xsl:call-template name="field">
          <xsl:with-param name="label" select="$label"/>
          <xsl:with-param name="value" select="$value"/>
          <xsl:with-param name="units" select="'°C'"/>
        </xsl:call-template>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- A pump's starting conditions: the first row of its gradient. -->
  <xsl:template name="starting-conditions">
    <xsl:param name="solvents" select="2"/>
    <xsl:variable name="first" select="GradientTable/GradientRow[1]"/>
    <xsl:call-template name="field">
      <xsl:with-param name="label" select="'Initial Flow'"/>
      <xsl:with-param name="value" select="$first/Flow"/>
      <xsl:with-param name="units" select="'mL/min'"/>
    </xsl:call-template>
    <xsl:call-template name="field">
      <xsl:with-param name="label" select="'Initial Composition'"/>
      <xsl:with-param name="value">
        <xsl:call-template name="percent-a">
          <xsl:with-param name="row" select="$first"/>
          <xsl:with-param name="solvents" select="$solvents"/>
        </xsl:call-template>
        <xsl:value-of select="concat(' %A, ', $first/CompositionB, ' %B')"/>
        <xsl:if test="$solvents = 4">
          <xsl:value-of select="concat(', ', $first/CompositionC, ' %C, ', $first/CompositionD, ' %D')"/>
        </xsl:if>
      </xsl:with-param>
    </xsl:call-template>
  </xsl:template>

  <!-- %A is not stored: it is what the other solvents leave of 100 %. -->
  <xsl:template name="percent-a">
    <xsl:param name="row"/>
    <xsl:param name="solvents"/>
    <xsl:variable name="rest"
        select="100 - sum($row/CompositionB | $row/CompositionC[$solvents = 4] | $row/CompositionD[$solvents = 4])"/>
    <xsl:if test="$rest = $rest">
      <xsl:value-of select="format-number($rest, substring('0.0', 1, 3 - 2 * ($solvents = 4)))"/>
    </xsl:if>
  </xsl:template>

  <!-- The gradient: its number of steps in the summary, the table in the full layouts. Two
       solvents (A, B) with compositions to a tenth, or four (A to D) in whole percent. -->
  <xsl:template name="gradient">
    <xsl:param name="solvents" select="2"/>
    <xsl:variable name="width" select="8 - 2 * ($solvents = 4)"/>
    <xsl:if test="$layout = 'Summary'">
      <xsl:call-template name="field">
        <xsl:with-param name="label" select="'Gradient Steps'"/>
        <xsl:with-param name="value" select="count(GradientTable/GradientRow)"/>
      </xsl:call-template>
    </xsl:if>
    <xsl:if test="$layout = 'Full' or $layout = 'Gradient'">
      <xsl:call-template name="table-start">
        <xsl:with-param name="title" select="'Gradient'"/>
      </xsl:call-template>
      <xsl:call-template name="row-start">
        <xsl:with-param name="header" select="true()"/>
      </xsl:call-template>
      <xsl:call-template name="cell"><xsl:with-param name="value" select="'Time (min)'"/><xsl:with-param name="width" select="12"/></xsl:call-template>
      <xsl:call-template name="cell"><xsl:with-param name="value" select="'Flow (mL/min)'"/><xsl:with-param name="width" select="15"/></xsl:call-template>
      <xsl:call-template name="cell"><xsl:with-param name="value" select="'%A'"/><xsl:with-param name="width" select="$width"/></xsl:call-template>
      <xsl:call-template name="cell"><xsl:with-param name="value" select="'%B'"/><xsl:with-param name="width" select="$width"/></xsl:call-template>
      <xsl:if test="$solvents = 4">
        <xsl:call-template name="cell"><xsl:with-param name="value" select="'%C'"/><xsl:with-param name="width" select="$width"/></xsl:call-template>
        <xsl:call-template name="cell"><xsl:with-param name="value" select="'%D'"/><xsl:with-param name="width" select="$width"/></xsl:call-template>
      </xsl:if>
      <xsl:call-template name="cell"><xsl:with-param name="value" select="'Curve'"/></xsl:call-template>
      <xsl:call-template name="row-end">
        <xsl:with-param name="header" select="true()"/>
      </xsl:call-template>
      <xsl:for-each select="GradientTable/GradientRow">
        <xsl:call-template name="row-start"/>
        <xsl:call-template name="cell"><xsl:with-param name="value" select="Time"/><xsl:with-param name="width" select="12"/></xsl:call-template>
        <xsl:call-template name="cell"><xsl:with-param name="value" select="Flow"/><xsl:with-param name="width" select="15"/></xsl:call-template>
        <xsl:call-template name="cell">
          <xsl:with-param name="value">
            <xsl:call-template name="percent-a">
              <xsl:with-param name="row" select="."/>
              <xsl:with-param name="solvents" select="$solvents"/>
            </xsl:call-template>
          </xsl:with-param>
          <xsl:with-param name="width" select="$width"/>
        </xsl:call-template>
        <xsl:call-template name="cell"><xsl:with-param name="value" select="CompositionB"/><xsl:with-param name="width" select="$width"/></xsl:call-template>
        <xsl:if test="$solvents = 4">
          <xsl:call-template name="cell"><xsl:with-param name="value" select="CompositionC"/><xsl:with-param name="width" select="$width"/></xsl:call-template>
          <xsl:call-template name="cell"><xsl:with-param name="value" select="CompositionD"/><xsl:with-param name="width" select="$width"/></xsl:call-template>
        </xsl:if>
        <xsl:call-template name="cell"><xsl:with-param name="value" select="Curve"/></xsl:call-template>
        <xsl:call-template name="row-end"/>
      </xsl:for-each>
      <xsl:call-template name="table-end"/>
    </xsl:if>
  </xsl:template>

  <!-- The run-events flag and, in the full layouts, the event table. Pulse widths have a
       column of their own where the module takes them. -->
  <xsl:template name="run-events">
    <xsl:param name="parameterColumn" select="false()"/>
    <xsl:variable name="rows" select="EventTable/EventRow"/>
    <xsl:call-template name="field">
      <xsl:with-param name="label" select="'Run Events'"/>
      <xsl:with-param name="value">
        <xsl:call-template name="on-off">
          <xsl:with-param name="flag" select="RunEvents"/>
        </xsl:call-template>
        <xsl:if test="$layout = 'Summary'">
          <xsl:value-of select="concat(', events: ', count($rows))"/>
        </xsl:if>
      </xsl:with-param>
    </xsl:call-template>
    <xsl:if test="$layout = 'Full' and $rows">
      <xsl:call-template name="table-start">
        <xsl:with-param name="title" select="'Events'"/>
      </xsl:call-template>
      <xsl:call-template name="row-start">
        <xsl:with-param name="header" select="true()"/>
      </xsl:call-template>
      <xsl:call-template name="cell"><xsl:with-param name="value" select="'Time (min)'"/><xsl:with-param name="width" select="12"/></xsl:call-template>
      <xsl:call-template name="cell"><xsl:with-param name="value" select="'Event'"/><xsl:with-param name="width" select="18"/></xsl:call-template>
      <xsl:call-template name="cell">
        <xsl:with-param name="value" select="'Action'"/>
        <xsl:with-param name="width" select="12 * number($parameterColumn)"/>
      </xsl:call-template>
      <xsl:if test="$parameterColumn">
        <xsl:call-template name="cell"><xsl:with-param name="value" select="'Pulse (min)'"/></xsl:call-template>
      </xsl:if>
      <xsl:call-template name="row-end">
        <xsl:with-param name="header" select="true()"/>
      </xsl:call-template>
      <xsl:for-each select="$rows">
        <xsl:call-template name="row-start"/>
        <xsl:call-template name="cell"><xsl:with-param name="value" select="Time"/><xsl:with-param name="width" select="12"/></xsl:call-template>
        <xsl:call-template name="cell"><xsl:with-param name="value" select="Event"/><xsl:with-param name="width" select="18"/></xsl:call-template>
        <xsl:call-template name="cell">
          <xsl:with-param name="value" select="Parameter1"/>
          <xsl:with-param name="width" select="12 * number($parameterColumn)"/>
        </xsl:call-template>
        <xsl:if test="$parameterColumn">
          <xsl:call-template name="cell">
            <xsl:with-param name="value" select="Parameter2[../Parameter1 = 'Pulse']"/>
          </xsl:call-template>
        </xsl:if>
        <xsl:call-template name="row-end"/>
      </xsl:for-each>
      <xsl:call-template name="table-end"/>
    </xsl:if>
  </xsl:template>

  <xsl:template name="on-off">
    <xsl:param name="flag"/>
    <xsl:choose>
      <xsl:when test="$flag = 'true' or $flag = 'yes'">On</xsl:when>
      <xsl:otherwise>Off</xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- ===== Output: text lines, or field definitions for the second pass ===== -->

  <xsl:template name="section-start">
    <xsl:param name="title"/>
    <xsl:param name="first" select="false()"/>
    <xsl:choose>
      <xsl:when test="$fielddefs">
        <xsl:value-of select="concat('&lt;Section name=&quot;', $title, '&quot;&gt;')"/>
      </xsl:when>
      <xsl:otherwise>
        <xsl:if test="not($first)">
          <xsl:value-of select="$nl"/>
        </xsl:if>
        <xsl:value-of select="concat($title, $nl)"/>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="section-end">
    <xsl:if test="$fielddefs">
      <xsl:text>&lt;/Section&gt;</xsl:text>
    </xsl:if>
  </xsl:template>

  <!-- One setting. A comment's line breaks are stored as "<cr>". -->
  <xsl:template name="field">
    <xsl:param name="label"/>
    <xsl:param name="value"/>
    <xsl:param name="units" select="''"/>
    <xsl:variable name="text">
      <xsl:value-of select="$value"/>
      <xsl:if test="$units != '' and string($value) != ''">
        <xsl:value-of select="concat(' ', $units)"/>
      </xsl:if>
    </xsl:variable>
    <xsl:choose>
      <xsl:when test="$fielddefs">
        <xsl:value-of select="concat('&lt;Field name=&quot;', $label, '&quot;&gt;')"/>
        <xsl:call-template name="escape">
          <xsl:with-param name="text">
            <xsl:call-template name="replace">
              <xsl:with-param name="text" select="$text"/>
              <xsl:with-param name="from" select="'&lt;cr&gt;'"/>
              <xsl:with-param name="to" select="$nl"/>
            </xsl:call-template>
          </xsl:with-param>
        </xsl:call-template>
        <xsl:text>&lt;/Field&gt;</xsl:text>
      </xsl:when>
      <xsl:otherwise>
        <xsl:text>  </xsl:text>
        <xsl:choose>
          <xsl:when test="string($text) = ''">
            <xsl:value-of select="concat($label, ':')"/>
          </xsl:when>
          <xsl:otherwise>
            <xsl:call-template name="padded">
              <xsl:with-param name="text" select="concat($label, ':')"/>
              <xsl:with-param name="width" select="$labelWidth"/>
            </xsl:call-template>
          </xsl:otherwise>
        </xsl:choose>
        <xsl:call-template name="replace">
          <xsl:with-param name="text" select="$text"/>
          <xsl:with-param name="from" select="'&lt;cr&gt;'"/>
          <xsl:with-param name="to" select="concat($nl, '  ', substring($spaces, 1, $labelWidth))"/>
        </xsl:call-template>
        <xsl:value-of select="$nl"/>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="table-start">
    <xsl:param name="title"/>
    <xsl:choose>
      <xsl:when test="$fielddefs">
        <xsl:value-of select="concat('&lt;Table name=&quot;', $title, '&quot;&gt;')"/>
      </xsl:when>
      <xsl:otherwise>
        <xsl:value-of select="concat('  ', $title, ':', $nl)"/>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="table-end">
    <xsl:if test="$fielddefs">
      <xsl:text>&lt;/Table&gt;</xsl:text>
    </xsl:if>
  </xsl:template>

  <xsl:template name="row-start">
    <xsl:param name="header" select="false()"/>
    <xsl:choose>
      <xsl:when test="$fielddefs and $header">&lt;Header&gt;</xsl:when>
      <xsl:when test="$fielddefs">&lt;Row&gt;</xsl:when>
      <xsl:otherwise>
        <xsl:text>    </xsl:text>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="row-end">
    <xsl:param name="header" select="false()"/>
    <xsl:choose>
      <xsl:when test="$fielddefs and $header">&lt;/Header&gt;</xsl:when>
      <xsl:when test="$fielddefs">&lt;/Row&gt;</xsl:when>
      <xsl:otherwise>
        <xsl:value-of select="$nl"/>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- A table cell; in text, padded to its column's width (the last column is not padded). -->
  <xsl:template name="cell">
    <xsl:param name="value"/>
    <xsl:param name="width" select="0"/>
    <xsl:choose>
      <xsl:when test="$fielddefs">
        <xsl:text>&lt;Cell&gt;</xsl:text>
        <xsl:call-template name="escape">
          <xsl:with-param name="text" select="$value"/>
        </xsl:call-template>
        <xsl:text>&lt;/Cell&gt;</xsl:text>
      </xsl:when>
      <xsl:when test="$width > 0">
        <xsl:call-template name="padded">
          <xsl:with-param name="text" select="$value"/>
          <xsl:with-param name="width" select="$width"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:otherwise>
        <xsl:value-of select="$value"/>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- The text and at least one blank, filled with blanks to the width. -->
  <xsl:template name="padded">
    <xsl:param name="text"/>
    <xsl:param name="width"/>
    <xsl:value-of select="$text"/>
    <xsl:variable name="fill" select="$width - string-length($text)"/>
    <xsl:value-of select="substring($spaces, 1, $fill * ($fill > 0) + not($fill > 0))"/>
  </xsl:template>

  <xsl:template name="escape">
    <xsl:param name="text"/>
    <xsl:call-template name="replace">
      <xsl:with-param name="text">
        <xsl:call-template name="replace">
          <xsl:with-param name="text">
            <xsl:call-template name="replace">
              <xsl:with-param name="text">
                <xsl:call-template name="replace">
                  <xsl:with-param name="text" select="$text"/>
                  <xsl:with-param name="from" select="'&amp;'"/>
                  <xsl:with-param name="to" select="'&amp;amp;'"/>
                </xsl:call-template>
              </xsl:with-param>
              <xsl:with-param name="from" select="'&lt;'"/>
              <xsl:with-param name="to" select="'&amp;lt;'"/>
            </xsl:call-template>
          </xsl:with-param>
          <xsl:with-param name="from" select="'&gt;'"/>
          <xsl:with-param name="to" select="'&amp;gt;'"/>
        </xsl:call-template>
      </xsl:with-param>
      <xsl:with-param name="from" select="'&quot;'"/>
      <xsl:with-param name="to" select="'&amp;quot;'"/>
    </xsl:call-template>
  </xsl:template>

  <xsl:template name="replace">
    <xsl:param name="text"/>
    <xsl:param name="from"/>
    <xsl:param name="to"/>
    <xsl:choose>
      <xsl:when test="contains($text, $from)">
        <xsl:value-of select="concat(substring-before($text, $from), $to)"/>
        <xsl:call-template name="replace">
          <xsl:with-param name="text" select="substring-after($text, $from)"/>
          <xsl:with-param name="from" select="$from"/>
          <xsl:with-param name="to" select="$to"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:otherwise>
        <xsl:value-of select="$text"/>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>
</xsl:stylesheet>
