<?xml version="1.0" encoding="UTF-8"?>
<!-- Lays out field definitions as plain text, aligned with blanks only (no tabs).

     Input: FieldDefs (optional title) holding Sections (name); a section holds Fields (name,
     the value as text) and Tables (name) of a Header row and Rows, each a list of Cells.
     Output: the title underlined, then each section as its name and its lines; field values
     start in one column across the whole text, table columns are as wide as their widest cell.
     The parameters printtype and configname are accepted and not needed. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text" encoding="UTF-8"/>

  <xsl:param name="printtype" select="''"/>
  <xsl:param name="configname" select="''"/>

  <xsl:variable name="nl" select="'&#10;'"/>
  <xsl:variable name="spaces"
      select="'                                                                                '"/>

  <!-- Values start two blanks after the longest field name and its colon. -->
  <xsl:variable name="labelWidth">
    <xsl:for-each select="//Field">
      <xsl:sort select="string-length(@name)" data-type="number" order="descending"/>
      <xsl:if test="position() = 1">
        <xsl:value-of select="string-length(@name) + 3"/>
      </xsl:if>
    </xsl:for-each>
  </xsl:variable>

  <xsl:template match="/">
    <xsl:apply-templates select="FieldDefs"/>
  </xsl:template>

  <xsl:template match="FieldDefs">
    <xsl:if test="string(@title) != ''">
      <xsl:value-of select="concat(@title, $nl)"/>
      <xsl:call-template name="underline">
        <xsl:with-param name="length" select="string-length(@title)"/>
      </xsl:call-template>
      <xsl:value-of select="concat($nl, $nl)"/>
    </xsl:if>
    <xsl:apply-templates select="Section"/>
  </xsl:template>

  <xsl:template match="Section">
    <xsl:if test="position() > 1">
      <xsl:value-of select="$nl"/>
    </xsl:if>
    <xsl:value-of select="concat(@name, $nl)"/>
    <xsl:apply-templates select="Field | Table"/>
  </xsl:template>

  <xsl:template match="Field">
    <xsl:text>  </xsl:text>
    <xsl:choose>
      <xsl:when test="string(.) = ''">
        <xsl:value-of select="concat(@name, ':')"/>
      </xsl:when>
      <xsl:otherwise>
        <xsl:call-template name="padded">
          <xsl:with-param name="text" select="concat(@name, ':')"/>
          <xsl:with-param name="width" select="$labelWidth"/>
        </xsl:call-template>
      </xsl:otherwise>
    </xsl:choose>
    <xsl:call-template name="replace">
      <xsl:with-param name="text" select="string(.)"/>
      <xsl:with-param name="from" select="$nl"/>
      <xsl:with-param name="to" select="concat($nl, '  ', substring($spaces, 1, $labelWidth))"/>
    </xsl:call-template>
    <xsl:value-of select="$nl"/>
  </xsl:template>

  <xsl:template match="Table">
    <xsl:value-of select="concat('  ', @name, ':', $nl)"/>
    <xsl:apply-templates select="Header | Row"/>
  </xsl:template>

  <xsl:template match="Header | Row">
    <xsl:text>    </xsl:text>
    <xsl:for-each select="Cell">
      <xsl:choose>
        <xsl:when test="position() = last()">
          <xsl:value-of select="."/>
        </xsl:when>
        <xsl:otherwise>
          <xsl:call-template name="padded">
            <xsl:with-param name="text" select="string(.)"/>
            <xsl:with-param name="width">
              <xsl:call-template name="column-width">
                <xsl:with-param name="column" select="position()"/>
              </xsl:call-template>
            </xsl:with-param>
          </xsl:call-template>
        </xsl:otherwise>
      </xsl:choose>
    </xsl:for-each>
    <xsl:value-of select="$nl"/>
  </xsl:template>

  <!-- The widest cell of the column in this cell's table, and two blanks. -->
  <xsl:template name="column-width">
    <xsl:param name="column"/>
    <xsl:for-each select="../../*/Cell[position() = $column]">
      <xsl:sort select="string-length(.)" data-type="number" order="descending"/>
      <xsl:if test="position() = 1">
        <xsl:value-of select="string-length(.) + 2"/>
      </xsl:if>
    </xsl:for-each>
  </xsl:template>

  <xsl:template name="underline">
    <xsl:param name="length"/>
    <xsl:if test="$length > 0">
      <xsl:text>=</xsl:text>
      <xsl:call-template name="underline">
        <xsl:with-param name="length" select="$length - 1"/>
      </xsl:call-template>
    </xsl:if>
  </xsl:template>

  <!-- The text and at least one blank, filled with blanks to the width. -->
  <xsl:template name="padded">
    <xsl:param name="text"/>
    <xsl:param name="width"/>
    <xsl:value-of select="$text"/>
    <xsl:variable name="fill" select="$width - string-length($text)"/>
    <xsl:value-of select="substring($spaces, 1, $fill * ($fill > 0) + not($fill > 0))"/>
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
